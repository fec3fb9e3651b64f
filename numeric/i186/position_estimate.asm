; The screen position's estimate (numeric/position_estimate.h) as a routine; the translator
; writes the same macro in place of its calls.
bits 16
cpu 186
%include "numeric/i186/position_estimate.mac"
global EstimatePosition
section .text progbits alloc exec nowrite align=2

EstimatePosition:
        ESTIMATE_POSITION
        ret
