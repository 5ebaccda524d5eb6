; FOURFOLD.COM: copies standard input to standard output four times over:
; each block read (up to 32 KB) is written four times before the next is
; read, so 50 MB in are 200 MB out. Ends with 0, or 1 when a read or a
; write fails or writes less than it was given.
        cpu     8086
        org     100h

block   equ     8000h                   ; bytes a read asks for

start:
        mov     dx, buffer
.read:
        mov     ah, 3Fh                 ; read handle 0 into the buffer
        xor     bx, bx
        mov     cx, block
        int     21h
        jc      .failed
        or      ax, ax
        jz      .done                   ; the end of the input
        mov     cx, ax
        mov     si, 4
.write:
        mov     ah, 40h                 ; write CX bytes to handle 1
        mov     bx, 1
        int     21h
        jc      .failed
        cmp     ax, cx
        jne     .failed
        dec     si
        jnz     .write
        jmp     .read
.done:
        mov     ax, 4C00h
        int     21h
.failed:
        mov     ax, 4C01h
        int     21h

buffer:
