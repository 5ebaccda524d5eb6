; BEFORE.COM: puts our screen and keyboard into DOSBox before the program
; runs. BEFORE.DAT (4042 bytes) holds the 80x25 cells as B800:0000 keeps
; them (4000 bytes), the cursor's column and row, Caps Lock (0 or 1), the
; number of keys (0-15) and room for 15 keys, a word each (ASCII low, scan
; code high), oldest first; then the machine's date (year as a word, month,
; day) and time of day in BIOS ticks (a double word). A kept DOSBox's clock
; fell behind while it was stopped, and a program before may have left
; another video mode: both are set as the machine has them. At the end it makes the empty file SHOWN: until then
; the screen keeps its own picture. SHOWN is made even when BEFORE.DAT is
; missing or short (exit 1), so a run never stays out of view. First of
; all it leaves a signature at 0040:00F0 (the BIOS's area for programs to
; talk through), by which our library in DOSBox finds the guest's memory
; (GUEST_MEMORY_SIGNATURE of guest_picture.h); before even that it empties
; the BIOS's keyboard buffer.
        cpu     8086
        org     100h

data_size       equ     4042
cells_size      equ     4000
cursor_column   equ     data + 4000
cursor_row      equ     data + 4001
caps_lock       equ     data + 4002
key_count       equ     data + 4003
keys            equ     data + 4004
year            equ     data + 4034
month           equ     data + 4036
day             equ     data + 4037
ticks           equ     data + 4038
max_keys        equ     15

start:
        cld
        ; A kept DOSBox's buffer may hold what the program before left in
        ; it after our after program had taken its keys: emptied first.
        mov     ax, 0040h
        mov     es, ax
        cli
        mov     ax, [es:001Ah]
        mov     [es:001Ch], ax
        sti
        mov     di, 00F0h
        mov     si, signature
        mov     cx, 16
        rep     movsb

        mov     ax, 3D00h               ; open for reading
        mov     dx, data_name
        int     21h
        jc      make_shown
        mov     bx, ax
        mov     ah, 3Fh
        mov     cx, data_size
        mov     dx, data
        int     21h
        pushf
        push    ax
        mov     ah, 3Eh
        int     21h
        pop     ax
        popf
        jc      make_shown
        cmp     ax, data_size
        jne     make_shown
        mov     byte [exit_code], 0

        mov     ah, 2Bh
        mov     cx, [year]
        mov     dh, [month]
        mov     dl, [day]
        int     21h
        mov     ah, 01h
        mov     dx, [ticks]
        mov     cx, [ticks + 2]
        int     1Ah

        ; 80x25 text, unless it is on already: a mode set blanks the screen.
        mov     ax, 0040h
        mov     es, ax
        cmp     byte [es:0049h], 3
        jne     .text_mode
        cmp     byte [es:0084h], 24
        je      .page
.text_mode:
        mov     ax, 0003h
        int     10h
.page:
        ; The program may have left another page on view: ours is page 0.
        mov     ax, 0500h
        int     10h

        mov     ax, 0B800h
        mov     es, ax
        xor     di, di
        mov     si, data
        mov     cx, cells_size / 2
        rep     movsw

        mov     ah, 02h
        xor     bh, bh
        mov     dl, [cursor_column]
        mov     dh, [cursor_row]
        int     10h

        ; Caps Lock is bit 6 of the BIOS's shift flags at 0040:0017: the
        ; keyboard handler reads it there for every letter.
        mov     ax, 0040h
        mov     es, ax
        and     byte [es:0017h], 0BFh
        cmp     byte [caps_lock], 0
        je      store_keys
        or      byte [es:0017h], 40h

store_keys:
        ; Typed ahead in our window: into the BIOS's buffer, where the
        ; program's first reads find them.
        mov     bl, [key_count]
        cmp     bl, max_keys
        jbe     .count_ok
        mov     bl, max_keys
.count_ok:
        xor     bh, bh
        mov     si, keys
.next_key:
        or      bx, bx
        jz      make_shown
        lodsw
        mov     cx, ax
        mov     ah, 05h
        int     16h
        dec     bx
        jmp     .next_key

make_shown:
        mov     ah, 3Ch                 ; create (or empty) SHOWN
        xor     cx, cx
        mov     dx, shown_name
        int     21h
        jc      done
        mov     bx, ax
        mov     ah, 3Eh
        int     21h
done:
        mov     ah, 4Ch
        mov     al, [exit_code]
        int     21h

signature       db      "roamer guest RAM"
data_name       db      "BEFORE.DAT", 0
shown_name      db      "SHOWN", 0
exit_code       db      1               ; until BEFORE.DAT is read whole

; BEFORE.DAT is read here, past the end of the file: a .COM owns its 64K.
data:
