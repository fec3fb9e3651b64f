; The rotation's unscaled sums (numeric/unscaled_products.h) as routines; the translator writes
; the same macros in place of their calls.
bits 16
cpu 186
%include "numeric/i186/unscaled_products.mac"
global UnscaledSum, UnscaledDifference
section .text progbits alloc exec nowrite align=2

UnscaledSum:
        UNSCALED_SUM
        ret

UnscaledDifference:
        UNSCALED_DIFFERENCE
        ret
