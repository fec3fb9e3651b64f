"""A PC of the program's own for one .COM program: unicorn's x86 in real mode, with as much DOS
and BIOS as the demo asks for, the VGA's retrace bit and DAC ports, and mode 13h's frame memory.

The retrace bit follows the processor's clock as the caller counts it (`now`), so that a program
that misses a retrace on a slow processor misses it here too. A service or port the demo is not
known to use stops the run with a clear message: a benchmark that carries on past one would
price a program that is not the one that runs on a PC.
"""

from unicorn import (UC_ARCH_X86, UC_HOOK_INSN, UC_HOOK_INTR, UC_MODE_16, Uc, UcError)
from unicorn.x86_const import (UC_X86_INS_IN, UC_X86_INS_OUT, UC_X86_REG_AH, UC_X86_REG_AL,
                               UC_X86_REG_AX, UC_X86_REG_BX, UC_X86_REG_CS, UC_X86_REG_CX,
                               UC_X86_REG_DS, UC_X86_REG_DX, UC_X86_REG_ES, UC_X86_REG_FLAGS,
                               UC_X86_REG_IP, UC_X86_REG_SP, UC_X86_REG_SS)

# Where DOS would load the program; any segment with 64 KiB free above it serves.
PROGRAM_SEGMENT = 0x1000
ENVIRONMENT_SEGMENT = 0x0F00
FRAME_ADDRESS = 0xA0000
FRAME_BYTES = 320 * 200
INPUT_STATUS_1 = 0x3DA
VERTICAL_RETRACE = 0x08
DAC_WRITE_INDEX = 0x3C8
DAC_DATA = 0x3C9
# The coprocessor check writes here to free a coprocessor some boards leave busy.
COPROCESSOR_BUSY = 0xF0
ZERO_FLAG = 0x40
# The VGA's 70.086 Hz: 449 lines of which the vertical retrace pulse (bit 3 of 3DAh) lasts 2,
# as mode 13h's CRTC values set it (retrace start 412, end 414).
RETRACE_HZ = 70.086
RETRACE_LINES = 2
FRAME_LINES = 449
SPACE_BAR = 0x3920


class ProgramFault(Exception):
    """The program asked for something this PC does not have, or the processor faulted."""


class EmulatedPc:
    """Runs one .COM program; `clock`, once set, returns the processor clocks spent so far."""

    def __init__(self, program, time_of_day, mhz, key_after):
        self.time_of_day = time_of_day
        self.clock = None
        self.key_after = key_after
        self.clocks_per_retrace = mhz * 1e6 / RETRACE_HZ
        self.pulse_clocks = self.clocks_per_retrace * RETRACE_LINES / FRAME_LINES
        self.mode = 0x03
        self.exit_code = None
        self.output = bytearray()
        self.dac = bytearray(256 * 3)
        self.dac_index = 0
        self.retraces_seen = 0
        self.last_retrace_bit = 0
        self.in_wait = False
        self.wait_reads = 0
        self.listeners = []
        self.fault = None
        self.uc = Uc(UC_ARCH_X86, UC_MODE_16)
        self.uc.mem_map(0, 0x100000)
        self._load(program)
        self.uc.hook_add(UC_HOOK_INTR, self._interrupt)
        self.uc.hook_add(UC_HOOK_INSN, self._port_in, None, 1, 0, UC_X86_INS_IN)
        self.uc.hook_add(UC_HOOK_INSN, self._port_out, None, 1, 0, UC_X86_INS_OUT)

    @property
    def base(self):
        return PROGRAM_SEGMENT * 16

    def _load(self, program):
        uc = self.uc
        base = self.base
        psp = bytearray(0x100)
        psp[0:2] = b"\xcd\x20"
        psp[2:4] = (0xA000).to_bytes(2, "little")
        psp[0x2C:0x2E] = ENVIRONMENT_SEGMENT.to_bytes(2, "little")
        psp[0x80] = 0
        psp[0x81] = 0x0D
        uc.mem_write(base, bytes(psp))
        uc.mem_write(base + 0x100, program)
        uc.mem_write(ENVIRONMENT_SEGMENT * 16, b"\0\0")
        for register in (UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS):
            uc.reg_write(register, PROGRAM_SEGMENT)
        uc.reg_write(UC_X86_REG_SP, 0xFFFE)
        uc.mem_write(base + 0xFFFE, b"\0\0")
        self.next_address = base + 0x100

    def run(self):
        """Runs until the program ends (True) or `stop` is called (False); `run` again carries
        on where it stopped."""
        try:
            self.uc.emu_start(self.next_address, 0)
        except UcError as error:
            raise ProgramFault(f"the processor stopped at {self.where()}: {error}") from None
        if self.fault is not None:
            raise ProgramFault(self.fault)
        uc = self.uc
        self.next_address = uc.reg_read(UC_X86_REG_CS) * 16 + uc.reg_read(UC_X86_REG_IP)
        return self.exit_code is not None

    def stop(self):
        self.uc.emu_stop()

    def where(self):
        uc = self.uc
        return f"{uc.reg_read(UC_X86_REG_CS):04X}:{uc.reg_read(UC_X86_REG_IP):04X}"

    def frame(self):
        return bytes(self.uc.mem_read(FRAME_ADDRESS, FRAME_BYTES))

    def _fail(self, message):
        self.fault = f"{message} at {self.where()}"
        self.uc.emu_stop()

    def _retrace_bit(self):
        # Before anyone counts clocks, each wait's second read finds a retrace beginning.
        if self.clock is None:
            return VERTICAL_RETRACE if self.wait_reads >= 2 else 0
        return VERTICAL_RETRACE if self.clock() % self.clocks_per_retrace < self.pulse_clocks else 0

    def _port_in(self, uc, port, size, _):
        if port != INPUT_STATUS_1 or size != 1:
            self._fail(f"a read of port {port:03X}h ({size} bytes), which the demo never makes")
            return 0
        self.wait_reads += 1
        if not self.in_wait:
            self.in_wait = True
            self.wait_reads = 1
            for listener in self.listeners:
                listener.wait_began()
        bit = self._retrace_bit()
        if bit and not self.last_retrace_bit:
            self.retraces_seen += 1
            self.in_wait = False
            for listener in self.listeners:
                listener.retrace_seen(self)
        self.last_retrace_bit = bit
        return bit

    def _port_out(self, uc, port, size, value, _):
        if port == DAC_WRITE_INDEX and size == 1:
            self.dac_index = value * 3
        elif port == DAC_DATA and size == 1:
            self.dac[self.dac_index % len(self.dac)] = value & 0x3F
            self.dac_index += 1
        elif port != COPROCESSOR_BUSY or size != 1:
            self._fail(f"a write of {value:X}h to port {port:03X}h, which the demo never makes")

    def _set_zero_flag(self, on):
        flags = self.uc.reg_read(UC_X86_REG_FLAGS)
        self.uc.reg_write(UC_X86_REG_FLAGS, flags | ZERO_FLAG if on else flags & ~ZERO_FLAG)

    def _interrupt(self, uc, number, _):
        ah = uc.reg_read(UC_X86_REG_AH)
        service = {0x21: self._dos, 0x10: self._video, 0x16: self._keyboard}.get(number)
        if service is None or not service(ah):
            self._fail(f"INT {number:02X}h with AH={ah:02X}h, a service the demo never asks for")

    def _dos(self, ah):
        uc = self.uc
        if ah == 0x2C:
            hours, minutes, seconds, hundredths = self.time_of_day
            uc.reg_write(UC_X86_REG_CX, hours << 8 | minutes)
            uc.reg_write(UC_X86_REG_DX, seconds << 8 | hundredths)
        elif ah == 0x09:
            start = uc.reg_read(UC_X86_REG_DS) * 16 + uc.reg_read(UC_X86_REG_DX)
            text = bytes(uc.mem_read(start, 256))
            end = text.find(b"$")
            if end < 0:
                return False
            self.output += text[:end]
        elif ah == 0x25:
            vector = uc.reg_read(UC_X86_REG_AL) * 4
            uc.mem_write(vector, uc.reg_read(UC_X86_REG_DX).to_bytes(2, "little") +
                         uc.reg_read(UC_X86_REG_DS).to_bytes(2, "little"))
        elif ah == 0x35:
            vector = bytes(uc.mem_read(uc.reg_read(UC_X86_REG_AL) * 4, 4))
            uc.reg_write(UC_X86_REG_BX, int.from_bytes(vector[:2], "little"))
            uc.reg_write(UC_X86_REG_ES, int.from_bytes(vector[2:], "little"))
        elif ah == 0x30:
            uc.reg_write(UC_X86_REG_AX, 0x0005)
        elif ah == 0x4C:
            self.exit_code = uc.reg_read(UC_X86_REG_AL)
            for listener in self.listeners:
                listener.program_ended(self)
            uc.emu_stop()
        else:
            return False
        return True

    def _video(self, ah):
        uc = self.uc
        if ah == 0x00:
            mode = uc.reg_read(UC_X86_REG_AL) & 0x7F
            for listener in self.listeners:
                listener.mode_set(self, mode)
            self.mode = mode
            if mode == 0x13:
                uc.mem_write(FRAME_ADDRESS, bytes(FRAME_BYTES))
        elif ah == 0x0F:
            columns = 40 if self.mode == 0x13 else 80
            uc.reg_write(UC_X86_REG_AX, columns << 8 | self.mode)
            uc.reg_write(UC_X86_REG_BX, uc.reg_read(UC_X86_REG_BX) & 0x00FF)
        else:
            return False
        return True

    def _keyboard(self, ah):
        waiting = self.retraces_seen >= self.key_after
        if ah == 0x01:
            self._set_zero_flag(not waiting)
            if waiting:
                self.uc.reg_write(UC_X86_REG_AX, SPACE_BAR)
        elif ah == 0x00 and waiting:
            self.uc.reg_write(UC_X86_REG_AX, SPACE_BAR)
        else:
            return False
        return True
