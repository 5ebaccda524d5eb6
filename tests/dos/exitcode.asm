; EXITCODE.COM: ends with the decimal number in its command tail (0-255),
; or 42 when the tail holds none.
        cpu     8086
        org     100h

start:
        mov     si, 81h                 ; the tail; its length is at 80h
        mov     cl, [80h]
        xor     ch, ch
        xor     bx, bx                  ; BL the number, BH 1 once a digit is seen
.skip:
        jcxz    .done
        lodsb
        dec     cx
        cmp     al, ' '
        je      .skip
        cmp     al, 9
        je      .skip
.digit:
        sub     al, '0'
        cmp     al, 9
        ja      .done
        mov     bh, 1
        mov     ah, bl                  ; BL = BL * 10 + AL
        shl     bl, 1
        shl     ah, 1
        shl     ah, 1
        shl     ah, 1
        add     bl, ah
        add     bl, al
        jcxz    .done
        lodsb
        dec     cx
        jmp     .digit
.done:
        mov     al, bl
        or      bh, bh
        jnz     .exit
        mov     al, 42
.exit:
        mov     ah, 4Ch
        int     21h
