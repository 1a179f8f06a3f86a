# Hand-made byte fixtures for the terminal record layouts (independent of the C++ code).
# Run: python3 make_fixtures.py <this folder>. Each sub-folder is one case of the record tests.
import struct, os, sys
root = sys.argv[1]
def oem(s, width):
    b = s.encode('cp850'); assert len(b) < width; return b + b'\0'*(width-len(b))
def ansi(s, width):
    b = s.encode('cp1252'); assert len(b) < width; return b + b'\0'*(width-len(b))
def put(case, name, data):
    os.makedirs(os.path.join(root, case), exist_ok=True)
    open(os.path.join(root, case, name), 'wb').write(data)
def dcode(y,m,d): return (y-1900)*372+(m-1)*31+(d-1)

put('led', 'expected.bin',
    struct.pack('<h', 1) + oem('A2', 7) + struct.pack('<h', 2) + oem('aIIB3', 7) + struct.pack('<h', 3) + oem('ÆØÅæø', 7))
put('parc', 'expected.bin',
    struct.pack('<hbhBbb', 101, 1, 1, 0, 1, 1) + oem('A2', 7) +
    struct.pack('<hbhBbb', 102, 1, 2, 3, 1, 3) + oem('VÆRN', 7) +
    struct.pack('<hbhBbb', 32767, 127, 32767, 255, 127, 2) + oem('bIIIC1', 7) +
    struct.pack('<hbhBbb', 104, -1, -1, 0, 2, 4) + oem('', 7))
put('mt', 'expected.bin',
    b'A' + bytes([1]) + oem('St. 31-32, 17-05-2018, før skridning', 41) + bytes([0]) +
    b'B' + bytes([12]) + oem('Høst', 41) + bytes([1]))
put('mp', 'expected.bin',
    b'A' + bytes([1, 0, 1]) + b'C' + struct.pack('<iHBfhB', 70123, dcode(2018,5,17), 31, 12.5, 0, 0) +
    b'A' + bytes([1, 2, 1]) + b'T' + struct.pack('<iHBfhB', 71000, 0, 255, 0.0, -1, 1) +
    b'B' + bytes([2, 1, 1]) + b'X' + struct.pack('<iHBfhB', 7, 65535, 0, 1.5, 35, 0))
put('mp', 'sup.bin', oem('Mål ved blomstring, hele parcellen', 35) + oem('Øst', 4))
put('tillad', 'expected.bin',
    b'A' + bytes([1, 1, 2]) + ',1,2,3,Rødt'.encode('cp1252') + b'\n' +
    b'B' + bytes([2, 2, 1]) + ',Ja,Nej'.encode('cp1252') + b'\n')
heads = b'A' + bytes([1, 1, 2, 0, 0]) + b'A' + bytes([1, 2, 2, 2, 1])
heads += (b'U' + b'\0'*5) * 48
vals = b''
for (t, n, nr, unit, v) in [(b'A', 1, 1, 101, 3.25), (b'A', 1, 1, 102, -1.0), (b'A', 1, 2, 101, float(dcode(2018,5,17))), (b'A', 1, 2, 102, 0.1)]:
    vals += t + bytes([n, nr]) + struct.pack('<hf', unit, v)
put('maal', 'expected.bin', bytes([2]) + struct.pack('<h', 24) + heads + vals)
put('norm07', 'expected.bin',
    struct.pack('<i', 70123) + oem('Plantehøjde før høst, æbler og pærer', 47) + bytes([1, 0]) + struct.pack('<hhhB', 300, 0, -1, 1) +
    struct.pack('<i', 71000) + oem('Skadedato', 47) + bytes([5, 2]) + struct.pack('<hhhB', -1, -1, 10, 2))
put('norm08', 'expected.bin',
    bytes([31, 1]) + oem('Første knæ synligt', 31) + bytes([255, 12]) + oem('Død', 31))
put('norm13', 'expected.bin', oem('Før fremspiring', 41) + oem('Ved høst, når kærnen er hård', 41))
put('grundopl', 'expected.bin',
    struct.pack('<ih', 123456, 1) + oem('Sortsforsøg i vårbyg, økologisk dyrket', 66) + bytes([1]) +
    oem('Søren Ågård', 36) + oem('Ærøvej 7', 36) + oem('Øster Ørsted', 36) + oem('5970 Ærøskøbing', 31) + ansi('+4512345678', 12) +
    struct.pack('<ih', 999999999, 999) + oem('', 66) + bytes([0]) + oem('', 36) * 3 + oem('9999 ', 31) + ansi('Bø 1234', 12))
