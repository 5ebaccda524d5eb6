; FRAMES.COM: a picture that changes every frame, for the benchmarks. In
; mode 13h it waits for the start of each vertical retrace (bit 3 of port
; 3DAh going from 0 to 1) and fills the whole screen with the next colour,
; until a key, which sets text mode 3 back and ends it with 0.
        cpu     8086
        org     100h

start:
        mov     ax, 0013h
        int     10h
        mov     ax, 0A000h
        mov     es, ax
        cld
        xor     bl, bl                  ; the colour of this frame

frame:
        mov     dx, 03DAh
.in_retrace:
        in      al, dx
        test    al, 8
        jnz     .in_retrace
.before_retrace:
        in      al, dx
        test    al, 8
        jz      .before_retrace

        inc     bl
        mov     al, bl
        mov     ah, bl
        xor     di, di
        mov     cx, 320 * 200 / 2
        rep     stosw

        mov     ah, 01h                 ; a key waiting? ZF clear if so
        int     16h
        jz      frame

        xor     ah, ah
        int     16h
        mov     ax, 0003h
        int     10h
        mov     ax, 4C00h
        int     21h
