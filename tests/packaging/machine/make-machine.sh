#!/usr/bin/env bash
# Makes the booted Debian machine of the boot test: Debian 12 from debootstrap
# (the base system with systemd, the kernel, procps and nano, as a standard
# install has them), root logged in on the first serial line for the test to
# drive, a getty on the second serial line as a sysop with a serial console
# has one, no network; written into an ext4 disk image without mounting it.
# The base system is made once and kept in FOLDER/base (delete it to make it
# anew); the disk image is made anew each time, with PACKAGE in /root.
#   tests/packaging/machine/make-machine.sh FOLDER PACKAGE
set -euo pipefail
folder=$1
package=$2
mirror=${KELVANE_BOOT_TEST_MIRROR:-http://deb.debian.org/debian}
mkdir -p "$folder"
base=$folder/base
if [ ! -f "$base/.complete" ]; then
  rm -rf "$base"
  echo "boot test: debootstrap of Debian 12 into $base (once)"
  debootstrap --variant=minbase \
    --include=systemd-sysv,udev,linux-image-amd64,procps,nano,kmod \
    bookworm "$base" "$mirror" >"$folder/debootstrap.log" 2>&1 ||
    { tail -20 "$folder/debootstrap.log"; exit 1; }
  touch "$base/.complete"
fi

root=$folder/root
rm -rf "$root"
cp -a "$base" "$root"
rm -f "$root/.complete"
echo kelvane-boot-test >"$root/etc/hostname"
echo "/dev/vda / ext4 rw,errors=remount-ro 0 1" >"$root/etc/fstab"
sed -i 's/^root:[^:]*:/root::/' "$root/etc/shadow"
autologin=$root/etc/systemd/system/serial-getty@ttyS0.service.d
mkdir -p "$autologin"
cat >"$autologin/autologin.conf" <<'UNIT'
[Service]
ExecStart=
ExecStart=-/sbin/agetty --autologin root --noclear --keep-baud 115200 %I dumb
UNIT
# The sysop's serial console on the second line.
ln -sf /lib/systemd/system/serial-getty@.service \
  "$root/etc/systemd/system/getty.target.wants/serial-getty@ttyS1.service"
cp "$package" "$root/root/kelvane.deb"
cp "$root"/boot/vmlinuz-* "$folder/vmlinuz"
cp "$root"/boot/initrd.img-* "$folder/initrd.img"
rm -f "$folder/disk.img"
mkfs.ext4 -q -F -L root -d "$root" "$folder/disk.img" 3G
rm -rf "$root"
