; KEYECHO.COM: echoes the character of every key it reads (INT 16h AH=00h)
; as it comes, through DOS, until Esc; then a line end. So a test reads the
; keys a program got, in their order, from its output.
        cpu     8086
        org     100h

start:
        xor     ah, ah
        int     16h
        cmp     al, 1Bh
        je      .done
        mov     dl, al
        mov     ah, 02h
        int     21h
        jmp     start
.done:
        mov     ah, 09h
        mov     dx, new_line
        int     21h
        mov     ax, 4C00h
        int     21h

new_line        db      13, 10, "$"
