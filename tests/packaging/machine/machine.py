"""A booted qemu machine for the boot test: a root shell on its first serial
line, the second serial line as a terminal of its own, and the monitor for
keys typed on the virtual console."""

import os
import re
import socket
import subprocess
import threading
import time


class Line:
    """A serial line of the machine, reached through qemu's Unix socket: all
    it has said is kept, and `since` marks where a wait starts reading."""

    def __init__(self, path):
        self.socket = connect(path)
        self.said = b""
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            try:
                data = self.socket.recv(4096)
            except OSError:
                return
            if not data:
                return
            with self.lock:
                self.said += data

    def mark(self):
        with self.lock:
            return len(self.said)

    def text(self, since=0):
        with self.lock:
            return self.said[since:].decode("utf-8", "replace")

    def send(self, data):
        self.socket.sendall(data.encode() if isinstance(data, str) else data)

    def wait_for(self, pattern, since, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            found = re.search(pattern, self.text(since))
            if found:
                return found
            time.sleep(0.1)
        raise TimeoutError(f"no {pattern!r} within {seconds} s; the line said: "
                           f"{self.text(since)[-2000:]!r}")


def connect(path, seconds=30):
    deadline = time.monotonic() + seconds
    while True:
        try:
            connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            connection.connect(path)
            return connection
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.1)


class Machine:
    PROMPT = r"root@kelvane-boot-test:[^#]*# $"

    def __init__(self, folder):
        self.folder = folder
        self.sockets = {name: os.path.join(folder, name + ".sock")
                        for name in ("shell", "serial", "monitor")}
        for path in self.sockets.values():
            if os.path.exists(path):
                os.unlink(path)
        command = [
            "qemu-system-x86_64", "-m", "1024", "-smp", "2", "-nic", "none",
            "-kernel", os.path.join(folder, "vmlinuz"),
            "-initrd", os.path.join(folder, "initrd.img"),
            "-append", "root=/dev/vda rw console=ttyS0 quiet loglevel=1 systemd.show_status=0",
            "-drive", "file=" + os.path.join(folder, "disk.img") + ",format=raw,if=virtio",
            "-display", "none", "-vga", "std",
            "-chardev", f"socket,id=shell,path={self.sockets['shell']},server=on,wait=off",
            "-serial", "chardev:shell",
            "-chardev", f"socket,id=serial,path={self.sockets['serial']},server=on,wait=off",
            "-serial", "chardev:serial",
            "-monitor", f"unix:{self.sockets['monitor']},server=on,wait=off",
        ]
        # qemu's own emulation: KVM is not there on every machine, nor usable
        # where a machine is itself a virtual one.
        command[1:1] = ["-accel", "tcg,thread=multi"]
        self.qemu = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                     stdout=open(os.path.join(folder, "qemu.log"), "w"),
                                     stderr=subprocess.STDOUT)
        self.shell = Line(self.sockets["shell"])
        self.serial = Line(self.sockets["serial"])
        self.monitor = connect(self.sockets["monitor"])
        self.commands = 0
        self.logged_in(since=0)

    def logged_in(self, since):
        """Waits for the root shell of the first serial line after a boot."""
        self.shell.wait_for(r"kelvane-boot-test login: root \(automatic login\)", since, 180)
        self.shell.wait_for(self.PROMPT, since, 60)
        # No echo and no prompt: what a command prints is all that comes back.
        self.shell.send("stty -echo cols 200; PS1=''; dmesg -n 1\n")
        time.sleep(1)
        self.run("true")

    def run(self, command, seconds=60):
        """Runs a shell command as root on the machine: its output and status."""
        self.commands += 1
        mark = self.shell.mark()
        marker = f"__DONE{self.commands}__"
        self.shell.send(f"{command}; printf '%s %s\\n' __DONE{self.commands}__ $?\n")
        found = self.shell.wait_for(re.escape(marker) + r" (\d+)\r?\n", mark, seconds)
        output = self.shell.text(mark)[:found.start()]
        return output.replace("\r", "").strip(), int(found.group(1))

    def must(self, command, seconds=60):
        output, status = self.run(command, seconds)
        if status != 0:
            raise RuntimeError(f"{command!r} ended with {status}: {output}")
        return output

    def keys(self, *names):
        """Types keys on the virtual console, as the monitor's sendkey names them."""
        for name in names:
            self.monitor.sendall(f"sendkey {name}\n".encode())
            time.sleep(0.15)

    def type_line(self, text):
        names = []
        for char in text:
            if char.isupper():
                names.append("shift-" + char.lower())
            elif char == " ":
                names.append("spc")
            else:
                names.append(char)
        self.keys(*names, "ret")

    def reboot(self):
        mark = self.shell.mark()
        self.shell.send("systemctl reboot\n")
        self.logged_in(since=mark)

    def stop(self):
        self.qemu.kill()
        self.qemu.wait()
