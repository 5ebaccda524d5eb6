; MODE13.COM: a 320x200x256 picture for the tests. Palette entry 200 is set
; to R=63 G=32 B=0 (6-bit DAC values); DOSBox widens each to 8 bits as
; (v << 2) | (v >> 4), so it shows (255, 130, 0). Colour 4 is the default
; palette's red, (170, 0, 0). Rows 0-49 are filled: x 0-99 in colour 4,
; x 100-199 in colour 200. A key sets text mode 3 back and ends it with 0;
; with any word in its command tail it ends at once and stays in mode 13h.
        cpu     8086
        org     100h

start:
        mov     ax, 0013h
        int     10h

        mov     ax, 1010h               ; one DAC register: BX, DH red, CH green, CL blue
        mov     bx, 200
        mov     dh, 63
        mov     ch, 32
        mov     cl, 0
        int     10h

        cld
        mov     ax, 0A000h
        mov     es, ax
        xor     di, di
        mov     dx, 50                  ; rows
.row:
        mov     al, 4
        mov     cx, 100
        rep     stosb
        mov     al, 200
        mov     cx, 100
        rep     stosb
        add     di, 320 - 200
        dec     dx
        jnz     .row

        mov     si, 81h
        mov     cl, [80h]
        xor     ch, ch
.tail:
        jcxz    .wait_key
        lodsb
        dec     cx
        cmp     al, ' '
        je      .tail
        jmp     .done
.wait_key:
        xor     ah, ah
        int     16h

        mov     ax, 0003h
        int     10h
.done:
        mov     ax, 4C00h
        int     21h
