; The 8087 routines of numeric/x87_primitives.h and numeric/coprocessor_probes.h for the 80186
; build: pointers to ten-byte operands in DX, CX, SI (result, a, b), a 32-bit integer in SI:CX,
; results in DX (CX:DX). Every coprocessor instruction other than an FN form follows an FWAIT,
; as an 8087 needs, and a final FWAIT lets a store finish before the processor reads it. Only
; the forms with ST(0) as destination are used, whose operand order no assembler spells two
; ways.
bits 16
cpu 186
global X87Add, X87Subtract, X87Multiply, X87Divide, X87LoadInt32, X87RoundToInt32
global X87TruncateToInt32, X87CompareStatus
global ProbeControlWord, ProcessorOlderThan286, CompareInfinities, LoadControlWord
section .text progbits alloc exec nowrite align=2

; FLD b; FLD a: a in ST(0), b in ST(1).
%macro LOAD_OPERANDS 0
        mov     bx, si
        fwait
        fld     tword [bx]
        mov     bx, cx
        fwait
        fld     tword [bx]
%endmacro
; ST(0) to the result, and the stack emptied.
%macro STORE_RESULT 0
        mov     bx, dx
        fwait
        fstp    tword [bx]
        fwait
        fstp    st0
        fwait
        ret
%endmacro

X87Add:
        LOAD_OPERANDS
        fwait
        fadd    st0, st1
        STORE_RESULT
X87Subtract:
        LOAD_OPERANDS
        fwait
        fsub    st0, st1
        STORE_RESULT
X87Multiply:
        LOAD_OPERANDS
        fwait
        fmul    st0, st1
        STORE_RESULT
X87Divide:
        LOAD_OPERANDS
        fwait
        fdiv    st0, st1
        STORE_RESULT

X87LoadInt32:
        push    si
        push    cx
        mov     bx, sp
        fwait
        fild    dword [bx]
        mov     bx, dx
        fwait
        fstp    tword [bx]
        fwait
        add     sp, 4
        ret

X87RoundToInt32:
        mov     bx, dx
        fwait
        fld     tword [bx]
        sub     sp, 4
        mov     bx, sp
        fwait
        fistp   dword [bx]
        fwait
        pop     dx
        pop     cx
        ret

; The rounding control (bits 10 and 11) set to chop for one store.
X87TruncateToInt32:
        push    bp
        sub     sp, 8
        mov     bp, sp
        fwait
        fnstcw  [bp + 4]
        fwait
        mov     ax, [bp + 4]
        or      ax, 0x0C00
        mov     [bp + 6], ax
        fwait
        fldcw   [bp + 6]
        mov     bx, dx
        fwait
        fld     tword [bx]
        fwait
        fistp   dword [bp]
        fwait
        fldcw   [bp + 4]
        fwait
        mov     dx, [bp]
        mov     cx, [bp + 2]
        add     sp, 8
        pop     bp
        ret

; FLD b; FLD a; FCOMPP; the status word through memory, the only way an 8087 gives it.
X87CompareStatus:
        mov     bx, cx
        fwait
        fld     tword [bx]
        mov     bx, dx
        fwait
        fld     tword [bx]
        fwait
        fcompp
        push    0
        mov     bx, sp
        fwait
        fnstsw  [bx]
        fwait
        pop     dx
        ret

ProbeControlWord:
        xor     al, al
        out     0xF0, al
        fninit
        push    0
        mov     bx, sp
        fnstcw  [bx]
        ; An 8087 stores the word some time after the processor has moved on.
        mov     cx, 20
.settle:
        loop    .settle
        pop     dx
        ret

; The 8086 and 80186 push SP as it is after the push; the 80286 and later as it was before.
ProcessorOlderThan286:
        push    sp
        pop     ax
        sub     ax, sp
        mov     dx, 0
        jz      .later
        inc     dx
.later:
        ret

CompareInfinities:
        fninit
        fwait
        fld1
        push    0
        push    0
        mov     bx, sp
        fwait
        fdiv    dword [bx]
        fwait
        fld     st0
        fwait
        fchs
        fwait
        fcompp
        fwait
        fnstsw  [bx]
        fwait
        pop     dx
        pop     ax
        ret

LoadControlWord:
        fninit
        push    dx
        mov     bx, sp
        fwait
        fldcw   [bx]
        fwait
        pop     dx
        ret
