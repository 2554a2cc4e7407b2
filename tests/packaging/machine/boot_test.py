"""The package on a booted Debian 12: README's steps for the console at boot
followed as a sysop types them, then every way the console's Kelvane ends, and
after each who has the terminal: Kelvane (its prompt on the screen, its unit
active, no getty) or the terminal's getty (its login prompt, its unit active,
Kelvane's not), within seconds and still a few seconds later. tty1 is read
back through /dev/vcs1 and typed on through the monitor's sendkey; the serial
line ttyS1 through qemu's socket.
    python3 boot_test.py MACHINE_FOLDER README"""

import re
import sys
import time

from machine import Machine

KELVANE_PROMPT = "Night Owl BBS>"
SETTLE_SECONDS = 3


def boot_steps(readme):
    """README's shell lines of "The console at boot" up to the first drop-in,
    its drop-in for a restart after Q and its drop-in for options, as a sysop
    would copy them."""
    section = readme.split("## The console at boot", 1)[1].split("\n## ", 1)[0]
    blocks = re.findall(r"\n\n((?:    .*\n)+)", section)
    commands, restart, options, enabled = [], None, None, False
    for block in blocks:
        lines = [line[4:] for line in block.rstrip("\n").split("\n")]
        if lines[0] == "[Service]":
            if any(line.startswith("Restart=") for line in lines):
                restart = "\n".join(lines)
            if any(line.startswith("ExecStart=/") for line in lines):
                options = "\n".join(lines)
        elif not enabled:
            commands += lines
            enabled = lines[0].startswith("systemctl enable")
    return commands, restart, options


def write_dropin(machine, path, text):
    machine.must(f"mkdir -p {path.rsplit('/', 1)[0]} && printf '%s\\n' "
                 + " ".join(f"'{line}'" for line in text.split("\n"))
                 + f" >{path} && systemctl daemon-reload")


class BootTest:
    def __init__(self, machine):
        self.machine = machine
        self.failures = []

    def check(self, what, terminal, owner):
        """Waits for OWNER (kelvane or getty) to have TERMINAL, then checks that
        it still has it a few seconds later."""
        deadline = time.monotonic() + 15
        while True:
            seen = self.state(terminal)
            if seen == owner or time.monotonic() > deadline:
                break
            time.sleep(0.5)
        if seen == owner:
            time.sleep(SETTLE_SECONDS)
            seen = self.state(terminal)
        verdict = "ok" if seen == owner else f"FAILED: {seen}"
        print(f"{what}: {terminal} is {owner}'s: {verdict}", flush=True)
        if seen != owner:
            self.failures.append(what)
            print(self.machine.run("journalctl -b -n 40 --no-pager")[0])

    def state(self, terminal):
        getty = ("getty@" if terminal.startswith("tty") and terminal[3:].isdigit()
                 else "serial-getty@") + terminal + ".service"
        processes = self.machine.must(f"ps -t {terminal} -o comm= | sort -u | paste -sd ' '")
        units = self.machine.run(f"systemctl is-active kelvane@{terminal}.service {getty}")[0]
        kelvane_active, getty_active = (units.split() + ["", ""])[:2]
        if terminal == "tty1":
            screen = self.machine.must("cat /dev/vcs1")
        else:
            screen = self.machine.serial.text(self.serial_mark)
        if (processes == "kelvane" and kelvane_active == "active" and getty_active != "active"
                and KELVANE_PROMPT in screen):
            return "kelvane"
        if (processes in ("agetty", "login") and getty_active == "active"
                and kelvane_active != "active" and "login:" in screen):
            return "getty"
        return (f"processes '{processes}', kelvane@ {kelvane_active}, {getty} {getty_active}, "
                f"screen ...{screen.strip()[-160:]!r}")

    serial_mark = 0

    def mark_serial(self):
        self.serial_mark = self.machine.serial.mark()


def main():
    folder, readme_path = sys.argv[1], sys.argv[2]
    commands, restart_dropin, options_dropin = boot_steps(open(readme_path).read())
    assert commands and restart_dropin and options_dropin, "README's boot steps not found"
    machine = Machine(folder)
    test = BootTest(machine)
    m = machine
    try:
        m.must("systemctl is-system-running --wait || true", 120)
        m.must("dpkg -i /root/kelvane.deb", 120)
        for command in commands:
            print("README:", command, flush=True)
            m.must(command, 60)
        test.check("the take-over", "tty1", "kelvane")

        m.type_line("Q")
        test.check("Q", "tty1", "getty")

        m.must("systemctl start kelvane@tty1.service")
        test.check("a start", "tty1", "kelvane")
        for attempt in range(1, 4):
            m.must("systemctl restart kelvane@tty1.service")
            test.check(f"a restart ({attempt})", "tty1", "kelvane")

        dropin = "/etc/systemd/system/kelvane@tty1.service.d/restart.conf"
        write_dropin(m, dropin, restart_dropin)
        m.type_line("Q")
        time.sleep(1)
        test.check("Q with README's restart drop-in", "tty1", "kelvane")
        m.type_line("Q")
        test.check("Q again with the drop-in", "tty1", "kelvane")
        m.must(f"rm {dropin} && systemctl daemon-reload")

        dropin = "/etc/systemd/system/kelvane@tty1.service.d/options.conf"
        write_dropin(m, dropin, options_dropin)
        m.must("systemctl restart kelvane@tty1.service")
        test.check("a restart with README's drop-in for options", "tty1", "kelvane")
        m.type_line("E")
        time.sleep(1)
        m.type_line("6")
        time.sleep(2)
        m.type_line("0")
        time.sleep(1)
        log, status = m.run("cat /var/log/kelvane/console.log; journalctl -t kelvane -b --no-pager")
        logged = status == 0 and log.count(" tty1 ") >= 2 and log.count(" E6 exit 0 after ") >= 2
        print(f"the log and the journal of README's drop-in for options took the utility's line: "
              f"{'ok' if logged else 'FAILED: ' + log}", flush=True)
        if not logged:
            test.failures.append("the log of the options drop-in")
        m.must(f"rm {dropin} && systemctl daemon-reload && systemctl restart kelvane@tty1.service")
        test.check("a restart without the drop-in", "tty1", "kelvane")

        m.must("systemctl stop kelvane@tty1.service")
        test.check("a stop", "tty1", "getty")

        m.must("mv /srv/bbs/COLORS.CHG /srv/bbs/COLORS.OFF && systemctl start kelvane@tty1.service")
        time.sleep(3)
        m.keys("spc")
        test.check("an error stop", "tty1", "getty")
        status = m.must("systemctl show -P ExecMainStatus kelvane@tty1.service")
        print(f"an error stop: the unit's status is {status}", flush=True)
        if status != "53":
            test.failures.append("an error stop's status")
        m.must("mv /srv/bbs/COLORS.OFF /srv/bbs/COLORS.CHG")

        m.must("systemctl start kelvane@tty1.service")
        test.check("a start after the error stop", "tty1", "kelvane")
        m.must("systemctl kill --signal=SIGSEGV kelvane@tty1.service")
        test.check("a crash", "tty1", "getty")

        m.must("systemctl start kelvane@tty1.service")
        test.check("a start after the crash", "tty1", "kelvane")
        m.must("dpkg -r kelvane", 120)
        test.check("a removal while it runs", "tty1", "getty")
        m.reboot()
        test.check("a reboot after the removal", "tty1", "getty")

        m.must("dpkg -i /root/kelvane.deb", 120)
        m.must("systemctl enable --now kelvane@tty1.service")
        test.check("the take-over after a reinstall", "tty1", "kelvane")
        m.reboot()
        test.check("a reboot", "tty1", "kelvane")

        # The serial line, where a getty runs, as on a sysop's serial console.
        test.mark_serial()
        m.must("systemctl enable --now kelvane@ttyS1.service")
        test.check("the take-over of a serial line", "ttyS1", "kelvane")
        test.mark_serial()
        m.serial.send("Q\r")
        test.check("Q on the serial line", "ttyS1", "getty")
        test.mark_serial()
        m.must("systemctl start kelvane@ttyS1.service")
        test.check("a start on the serial line", "ttyS1", "kelvane")
        test.mark_serial()
        m.must("systemctl restart kelvane@ttyS1.service")
        test.check("a restart on the serial line", "ttyS1", "kelvane")
        test.mark_serial()
        m.must("systemctl stop kelvane@ttyS1.service")
        test.check("a stop on the serial line", "ttyS1", "getty")
        test.mark_serial()
        m.reboot()
        test.check("a reboot, on the serial line", "ttyS1", "kelvane")
        test.check("a reboot, on tty1", "tty1", "kelvane")
    finally:
        machine.stop()
    if test.failures:
        print("failed:", "; ".join(test.failures))
        return 1
    print("every end left each terminal with the owner README says")
    return 0


if __name__ == "__main__":
    sys.exit(main())
