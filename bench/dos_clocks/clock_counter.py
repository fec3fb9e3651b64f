"""Prices every instruction the emulated processor runs and adds the clocks up by frame, stage
and routine.

A frame runs from the moment the program sees one retrace begin to the moment it sees the next:
the erase and draw passes, the next page's rotation and projection, then the wait. The
coprocessor runs alongside the processor: an ESC starts it for its own time and a WAIT lasts
until it is done, so its work costs the processor only where the program waits for it.
"""

from unicorn import UC_HOOK_CODE
from unicorn.x86_const import UC_X86_REG_CL, UC_X86_REG_CX, UC_X86_REG_ECX

from clock_tables import parts_of

STAGES = ["rotation", "projection", "erase", "draw", "wait", "other"]
WAIT = STAGES.index("wait")
OTHER = STAGES.index("other")
# The 386 hands every operand a coprocessor store writes to memory itself, so it waits for a
# store to finish; the 8087 writes its results on its own while the 8086 or 80186 carries on.
STORES = ("fst", "fist", "fnst", "fbstp", "fnsave")


class Frame:
    def __init__(self, stages, stall, busy_escapes):
        self.stages = stages
        self.work = sum(c for i, c in enumerate(stages) if i != WAIT)
        self.wait = stages[WAIT]
        self.stall = stall
        self.busy_escapes = busy_escapes


class ClockCounter:
    """Watches an EmulatedPc: from the first retrace the program sees, every instruction is
    priced; the start-up before it is not."""

    def __init__(self, pc, pricing, symbols, stage_of_address):
        self.pc = pc
        self.pricing = pricing
        self.symbols = symbols
        self.stage_of_address = stage_of_address
        self.synchronous_stores = pricing.processor == "80386"
        self.prefix_clocks = pricing.prefix_clocks()
        self.now = 0
        self.coprocessor_free_at = 0
        self.cache = {}
        self.stage = OTHER
        self.stack = []
        self.pending = None
        self.last_address = None
        self.frame_stages = [0] * len(STAGES)
        self.frame_stall = 0
        self.frame_busy_escapes = 0
        self.frames = []
        self.cost_by_address = {}
        self.text_by_address = {}
        self.snapshots = []
        self.attached = False
        pc.listeners.append(self)

    # The PC's events.
    def wait_began(self):
        pass

    def retrace_seen(self, pc):
        self.snapshots.append(pc.frame())
        if self.attached:
            self._close_frame()
        else:
            self.attached = True
            pc.clock = lambda: self.now

    def mode_set(self, pc, mode):
        if pc.mode == 0x13 and mode != 0x13 and self.snapshots:
            self.snapshots.append(pc.frame())

    def program_ended(self, pc):
        pass

    def attach(self):
        """Prices from the first retrace the program sees, which comes at clock 0."""
        self.pc.uc.hook_add(UC_HOOK_CODE, self._step)

    def _close_frame(self):
        self.frames.append(Frame(self.frame_stages, self.frame_stall, self.frame_busy_escapes))
        self.frame_stages = [0] * len(STAGES)
        self.frame_stall = 0
        self.frame_busy_escapes = 0

    def _decode(self, uc, address, size):
        code = bytes(uc.mem_read(address, size))
        offset = address - self.pc.base
        instruction = self.pricing.decode(code, offset)
        kind, clocks, coprocessor, segment, text = self.pricing.classify(instruction, code)
        extra = self.prefix_clocks if segment else 0
        own_stage = self.stage_of_address.get(offset)
        entry = {"kind": kind, "clocks": clocks, "coprocessor": coprocessor, "extra": extra,
                 "stage": None if own_stage is None else STAGES.index(own_stage),
                 "next": address + size, "parts": parts_of(instruction), "text": text,
                 "store": text.startswith(STORES), "count": 0}
        if kind == "shift-count":
            entry["count"] = instruction.operands[-1].imm & 0x1F
        if kind == "repeat":
            entry["wide"] = 0x67 in code[:instruction.size - 1]
        self.text_by_address[offset] = text
        self.cache[address] = entry
        return entry

    def _charge(self, address, stage, cost):
        self.now += cost
        self.frame_stages[stage] += cost
        if stage != WAIT:
            offset = address - self.pc.base
            self.cost_by_address[offset] = self.cost_by_address.get(offset, 0) + cost

    def _step(self, uc, address, size, _):
        if not self.attached:
            return
        entry = self.cache.get(address)
        if entry is None:
            entry = self._decode(uc, address, size)
        pending = self.pending
        if pending is not None:
            self.pending = None
            jump, jump_address, jump_stage = pending
            taken = address != jump["next"]
            clocks = jump["clocks"][0 if taken else 1]
            cost = clocks.high + jump["extra"]
            if taken and clocks.refill:
                cost += entry["parts"]
            self._charge(jump_address, jump_stage, cost)
        if self.pc.in_wait:
            stage = WAIT
        elif entry["stage"] is not None:
            stage = self.stage = entry["stage"]
        else:
            stage = self.stage
        kind = entry["kind"]
        clocks = entry["clocks"]
        if kind == "plain":
            self._charge(address, stage, clocks.high + entry["extra"])
        elif kind == "jump":
            self.pending = (entry, address, stage)
        elif kind == "call":
            self._charge(address, stage, clocks.high + entry["extra"])
            self.stack.append(self.stage)
        elif kind == "return":
            self._charge(address, stage, clocks.high + entry["extra"])
            if self.stack:
                self.stage = self.stack.pop()
        elif kind == "shift-cl":
            count = uc.reg_read(UC_X86_REG_CL) & 0x1F
            self._charge(address, stage, clocks.high + clocks.per_count * count + entry["extra"])
        elif kind == "shift-count":
            self._charge(address, stage,
                         clocks.high + clocks.per_count * entry["count"] + entry["extra"])
        elif kind == "repeat":
            # unicorn runs a repeated string instruction one repeat at a time, each a step at
            # the same address; the first prices them all.
            if address != self.last_address:
                count = uc.reg_read(UC_X86_REG_ECX if entry["wide"] else UC_X86_REG_CX)
                self._charge(address, stage,
                             clocks.high + clocks.per_count * count + entry["extra"])
        elif kind == "escape":
            cost = clocks.high + entry["extra"]
            if self.now < self.coprocessor_free_at:
                self.frame_busy_escapes += 1
                stall = self.coprocessor_free_at - self.now
                self.frame_stall += stall
                cost += stall
            busy = entry["coprocessor"].high
            if self.synchronous_stores and entry["store"]:
                cost += busy
                busy = 0
            self._charge(address, stage, cost)
            self.coprocessor_free_at = self.now + busy
        elif kind == "wait":
            stall = max(0, self.coprocessor_free_at - self.now)
            self.frame_stall += stall
            self._charge(address, stage, clocks.high + entry["extra"] + stall)
        self.last_address = address
