; VESA8.COM: a 640x480x256 picture (VESA mode 101h) for the tests. Palette
; entry 100 is set to R=0 G=63 B=16 (6-bit DAC values); DOSBox widens each
; to 8 bits as (v << 2) | (v >> 4), so it shows (0, 255, 65). Colour 4 is
; the default palette's red, (170, 0, 0). Rows 0-49: x 0-99 in colour 4,
; x 100-199 in colour 100. Rows 400-407, the whole width, in colour 4: row
; 400 starts 256000 = 3 * 65536 + 59392 bytes in, so they are drawn through
; the fourth 64 KB bank of window A. A key sets text mode 3 back and ends it
; with 0; without VESA mode 101h it ends at once with 1.
        cpu     8086
        org     100h

start:
        mov     ax, 4F01h               ; the mode's information, for its granularity
        mov     cx, 0101h
        mov     di, mode_info
        int     10h
        cmp     ax, 004Fh
        jne     no_vesa
        mov     ax, 4F02h
        mov     bx, 0101h
        int     10h
        cmp     ax, 004Fh
        jne     no_vesa

        mov     ax, 1010h               ; one DAC register: BX, DH red, CH green, CL blue
        mov     bx, 100
        mov     dh, 0
        mov     ch, 63
        mov     cl, 16
        int     10h

        cld
        mov     ax, 0A000h
        mov     es, ax
        xor     di, di
        mov     dx, 50                  ; rows, all in the first bank
.row:
        mov     al, 4
        mov     cx, 100
        rep     stosb
        mov     al, 100
        mov     cx, 100
        rep     stosb
        add     di, 640 - 200
        dec     dx
        jnz     .row

        ; The window moves in steps of its granularity (KB): bank 3 of 64 KB
        ; is 192 KB in.
        mov     ax, 192
        xor     dx, dx
        div     word [mode_info + 4]
        mov     dx, ax
        mov     ax, 4F05h
        xor     bx, bx                  ; set window A
        int     10h
        mov     di, 59392
        mov     al, 4
        mov     cx, 640 * 8
        rep     stosb

        xor     ah, ah
        int     16h
        mov     ax, 0003h
        int     10h
        mov     ax, 4C00h
        int     21h

no_vesa:
        mov     ax, 4C01h
        int     21h

mode_info:                              ; 256 bytes of VESA mode information
