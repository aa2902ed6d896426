#include "sim/Installation.h"

namespace vesk::sim {

// The built-in demo: one unit of every type the tool edits, one it only lists, and an RFID
// reader whose password is not the factory one. The controllers know a second password for the
// cards level; the v1 controller wants a login (no open remote access) and holds cards and
// records, and its USB port reaches the same controller (Demo.cpp). The Ardel 2015 controller on
// the bus also has its USB port plugged in and a Bluetooth module, and a second one (on old
// firmware, not wired to the bus) is in radio range with a telephone and a headset. The same
// format as an installation file.
QByteArray Installation::demoText() {
    return QByteArrayLiteral(R"ini(
[Installation]
ReplyPoll=7
Clock=2024-05-06T08:30:00

[Configurator]
Hardware=2
Date=12.3.2024
Setting=0x10
LineVolts=5.0
Card=40 01 23 45 67 89 AB

[ConfiguratorBootloader]
FirmwareAfterUpdate=20.5.2025

[UsbRfidReader]
Present=1
Card=0415A3C2D1
PresentAfterMs=1500

[Bluetooth]
Radio=1

[BluetoothDevice Telefon]
Address=5C:F3:70:8A:21:04
Name=Telefon Jana
Class=0x5A020C
Remembered=1
Authenticated=1

[Unit Hlavni vstup]
ID=1
Type=50
Name=Hlavni vstup
Version=14.6.2019
Logins=karty:3
UsbPort=1
BluetoothAddress=00:1A:7D:DA:71:13
SampleContents=1

[BluetoothDevice Sluchatka]
Address=00:0C:8A:4F:2E:91
Name=Sluchatka
Class=0x240404

[Unit Zadni vchod]
ID=4
Type=50
Name=Zadni vchod
Version=2.3.2018
Bus=0
BluetoothAddress=00:1A:7D:DA:71:2C

[Unit Sklad]
ID=2
Type=39
Name=Sklad
Version=13.8.2012
OpenLevel=0
Logins=karty:3
SampleContents=1

[Unit Rozhrani]
ID=5
Type=55
Name=Rozhrani ctecky
Logins=sifra:2

[Unit PN512]
ID=7
Type=57
Name=Ctecka vestibul
Logins=sifra:2
; the technician wires D1 to BEEP and the LEDs to + while the self-test asks; a DESFire chip lies on it
BeepWiredMs=2000
RedLedToPlusMs=6000
GreenLedToPlusMs=9000
LastChip=99 00 06 04 A1 B2 C3 D4 E5 F6 07

[Unit Bluetooth]
ID=9
Type=58
Name=Ctecka BT garaz

[Unit RFID]
ID=10
Type=60
Name=Ctecka kancelar
Password=kancl2024
Level=2
Jumper=1

[Unit ZL9]
ID=12
Type=61
Name=ZL9 alarm
Logins=sifra:2

[Unit RT37]
ID=14
Type=47
Name=RT37 sklad
; notify unit 2, 20 ms bounce, A and B inputs, auto-open A, 3 s auto-open, 1 s relay, sounds 17 and 4, blue LED
EEPROMData=0E 02 14 07 1E 0A 11 04 02

[Unit Rele]
ID=20
Type=12
Name=Rele chodba
Version=none
)ini");
}

} // namespace vesk::sim
