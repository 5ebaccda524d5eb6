; CODEPAGE.COM: prints "CP n", the code page DOS has active (INT 21h
; AX=6601h gives it in BX), in decimal.
        cpu     8086
        org     100h

start:
        mov     ax, 6601h
        int     21h
        mov     ax, bx
        mov     di, digits_end
        mov     cx, 10
.next_digit:
        xor     dx, dx
        div     cx
        add     dl, '0'
        dec     di
        mov     [di], dl
        or      ax, ax
        jnz     .next_digit
        mov     ah, 09h
        mov     dx, prefix
        int     21h
        mov     ah, 09h
        mov     dx, di
        int     21h
        mov     ax, 4C00h
        int     21h

prefix          db      "CP $"
digits          times 5 db 0
digits_end      db      13, 10, "$"
