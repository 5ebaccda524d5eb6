; CLOCK.COM: prints DOS's date and time as "YYYY-MM-DD HH:MM" (INT 21h
; functions 2Ah and 2Ch) and a line end, then ends with 0.
        cpu     8086
        org     100h

start:
        cld
        mov     di, line
        mov     ah, 2Ah                 ; CX year, DH month, DL day
        int     21h
        push    dx
        mov     ax, cx
        mov     cx, 4
        call    put_digits
        mov     al, '-'
        stosb
        pop     dx
        push    dx
        mov     al, dh
        call    put_two
        mov     al, '-'
        stosb
        pop     dx
        mov     al, dl
        call    put_two
        mov     al, ' '
        stosb
        mov     ah, 2Ch                 ; CH hour, CL minute
        int     21h
        push    cx
        mov     al, ch
        call    put_two
        mov     al, ':'
        stosb
        pop     cx
        mov     al, cl
        call    put_two
        mov     ax, 0A0Dh
        stosw
        mov     al, '$'
        stosb
        mov     ah, 09h
        mov     dx, line
        int     21h
        mov     ax, 4C00h
        int     21h

; AL as two decimal digits at DI.
put_two:
        xor     ah, ah
        mov     cx, 2
; AX as CX decimal digits at DI, DI moved past them.
put_digits:
        mov     bx, 10
        add     di, cx
        push    di
.digit:
        xor     dx, dx
        div     bx
        add     dl, '0'
        dec     di
        mov     [di], dl
        loop    .digit
        pop     di
        ret

line:   times 24 db 0
