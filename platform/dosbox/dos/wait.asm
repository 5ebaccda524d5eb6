; WAIT.COM: a kept DOSBox's pause between the session's DOS programs. The
; machine's loop runs it once a program's batch has ended: it makes DONE,
; by which the machine knows everything of that program has run and stops
; DOSBox, and then waits for GO, which the machine writes before it lets
; DOSBox go on. It removes both and ends. For about a second it looks for GO without
; pause, as DOSBox is stopped within it; from then on once a timer tick, so
; a DOSBox left running costs no more than an idle one.
        cpu     8086
        org     100h

busy_ticks      equ     18

start:
        mov     ah, 3Ch                 ; create (or empty) DONE
        xor     cx, cx
        mov     dx, done_name
        int     21h
        jc      .watch
        mov     bx, ax
        mov     ah, 3Eh
        int     21h
.watch:
        mov     ax, 0040h
        mov     es, ax
        mov     si, [es:006Ch]          ; the BIOS's tick count, low word
.look:
        mov     ax, 4300h               ; GO's attributes: there or not
        mov     dx, go_name
        int     21h
        jnc     .go
        mov     ax, [es:006Ch]
        sub     ax, si
        cmp     ax, busy_ticks
        jb      .look
        sti
        hlt
        jmp     .look
.go:
        mov     ah, 41h
        mov     dx, done_name
        int     21h
        mov     ah, 41h
        mov     dx, go_name
        int     21h
        mov     ax, 4C00h
        int     21h

done_name       db      "DONE", 0
go_name         db      "GO", 0
