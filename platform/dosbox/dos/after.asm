; AFTER.COM: tells the machine what the program left on DOSBox's screen.
; AFTER.DAT: the video mode (AL & 7Fh of INT 10h AH=0Fh), its columns, the
; rows less one (0040:0084), the cursor's column and row on the active page;
; then, only in an 80x25 text mode (2, 3 or 7), the active page's 4000 bytes
; of cells. Any other mode gives the 5 bytes alone.
        cpu     8086
        org     100h

cells_size      equ     4000

start:
        cld
        mov     ah, 0Fh                 ; AL mode, AH columns, BH page
        int     10h
        and     al, 7Fh                 ; bit 7 only says "not cleared"
        mov     [data + 0], al
        mov     [data + 1], ah
        mov     ax, 0040h
        mov     es, ax
        mov     al, [es:0084h]
        mov     [data + 2], al
        mov     ah, 03h                 ; DL column, DH row; BH is the page
        int     10h
        mov     [data + 3], dl
        mov     [data + 4], dh

        mov     cx, 5
        cmp     byte [data + 1], 80
        jne     write
        cmp     byte [data + 2], 24
        jne     write
        mov     al, [data + 0]
        mov     dx, 0B800h
        cmp     al, 2
        je      copy_cells
        cmp     al, 3
        je      copy_cells
        mov     dx, 0B000h              ; the monochrome adapter's memory
        cmp     al, 7
        jne     write

copy_cells:
        ; The active page starts at the BIOS's page offset (0040:004E).
        mov     si, [es:004Eh]
        push    ds
        pop     es
        mov     di, data + 5
        mov     ds, dx
        mov     cx, cells_size / 2
        rep     movsw
        push    es
        pop     ds
        mov     cx, 5 + cells_size

write:
        push    cx
        mov     ah, 3Ch                 ; create (or empty) AFTER.DAT
        xor     cx, cx
        mov     dx, data_name
        int     21h
        pop     cx
        jc      failed
        mov     bx, ax
        mov     ah, 40h
        mov     dx, data
        int     21h
        jc      failed
        mov     ah, 3Eh
        int     21h
        mov     ax, 4C00h
        int     21h
failed:
        mov     ax, 4C01h
        int     21h

data_name       db      "AFTER.DAT", 0

; AFTER.DAT is gathered here, past the end of the file.
data:
