; KEYFLAGS.COM: for every key it reads (INT 16h AH=00h), the BIOS's shift
; flags right after (INT 16h AH=02h), printed as "K aa ss ff" (ASCII, scan
; code, flags in hex), until Esc. Shift is 01h or 02h, Ctrl 04h, Alt 08h.
; It first waits five clock ticks (about 270 ms), as a program setting
; itself up does, so a key typed at once waits in the BIOS's buffer.
        cpu     8086
        org     100h

        mov     ax, 0040h
        mov     es, ax
        mov     bx, [es:006Ch]
        add     bx, 5
.settle:
        mov     ax, [es:006Ch]
        cmp     ax, bx
        jne     .settle

start:
        xor     ah, ah
        int     16h
        mov     bx, ax
        mov     ah, 02h
        int     16h
        mov     di, key_line + 8
        call    put_hex
        mov     al, bl
        mov     di, key_line + 2
        call    put_hex
        mov     al, bh
        mov     di, key_line + 5
        call    put_hex
        mov     ah, 09h
        mov     dx, key_line
        int     21h
        cmp     bl, 1Bh
        jne     start
        mov     ax, 4C00h
        int     21h

; AL as two upper-case hex digits at DI.
put_hex:
        push    ax
        mov     cl, 4
        shr     al, cl
        call    .digit
        pop     ax
        and     al, 0Fh
.digit:
        add     al, '0'
        cmp     al, '9'
        jbe     .store
        add     al, 'A' - '9' - 1
.store:
        mov     [di], al
        inc     di
        ret

key_line        db      "K aa ss ff", 13, 10, "$"
