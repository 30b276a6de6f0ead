"""Runs a program on a pseudo-terminal of 80 columns and writes the bytes it
writes there, line ends as LF: the input is typed once the prompt is shown.
    python3 terminal_bytes.py PROGRAM PROMPT < INPUT > OUTPUT
"""
import fcntl
import os
import pty
import select
import struct
import sys
import termios

program, prompt = sys.argv[1], sys.argv[2].encode()
typed = sys.stdin.buffer.read()
pid, terminal = pty.fork()
if pid == 0:
    os.environ["TERM"] = "xterm"
    os.execv(program, [program])
fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
output = bytearray()
while True:
    wanted = [terminal] if prompt in output and typed else []
    readable, writable, _ = select.select([terminal], wanted, [], 60)
    if not readable and not writable:
        sys.exit("the program wrote nothing for a minute")
    if writable:
        typed = typed[os.write(terminal, typed[:1024]):]
    if readable:
        try:
            chunk = os.read(terminal, 65536)
        except OSError:
            break
        if not chunk:
            break
        output += chunk
_, status = os.waitpid(pid, 0)
sys.stdout.buffer.write(bytes(output).replace(b"\r\n", b"\n"))
sys.exit(os.waitstatus_to_exitcode(status))
