; FOREVER.COM: says it runs, then never ends: the tests kill it. HLT with
; interrupts on waits for the next one, so DOSBox has nothing to do.
        cpu     8086
        org     100h

start:
        mov     ah, 09h
        mov     dx, running
        int     21h
.wait:
        sti
        hlt
        jmp     .wait

running         db      "RUNNING", 13, 10, "$"
