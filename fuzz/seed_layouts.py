# Writes the BMP and WAV layouts that ImageMagick and sox do not make, from a
# 24-bit BMP (argv[1]) and a 16-bit PCM WAV (argv[2]), into the folders argv[3]
# (BMP seeds), argv[4] (WAV seeds) and argv[5] (WAV files that still break the
# decoder, kept apart until it is mended).
import struct, sys

src = open(sys.argv[1], 'rb').read()
width, height = struct.unpack('<ii', src[18:26])
stride = (width * 3 + 3) & ~3
rows = [src[54 + r * stride:54 + r * stride + width * 3] for r in range(height)]  # bottom first
bmp_out, wav_out, findings_out = sys.argv[3], sys.argv[4], sys.argv[5]

def bmp(name, header_size, bpp, compression, pixel_rows, palette=b'', top_down=False,
        masks=b''):
    info = struct.pack('<IiiHHIIiiII', header_size, width, -height if top_down else height, 1,
                       bpp, compression, len(pixel_rows), 2835, 2835, len(palette) // 4, 0)
    info = (info + masks).ljust(header_size, b'\0')
    offset = 14 + header_size + len(palette)
    data = b'BM' + struct.pack('<IHHI', offset + len(pixel_rows), 0, 0, offset) + info + palette
    open(f'{bmp_out}/seed-{name}.bmp', 'wb').write(data + pixel_rows)

def padded(row):
    return row + b'\0' * (-len(row) % 4)

bgr24 = b''.join(padded(r) for r in rows)
bmp('24bit-52-header', 52, 24, 0, bgr24)
bmp('24bit-56-header', 56, 24, 0, bgr24)
bmp('24bit-108-header', 108, 24, 0, bgr24)
bmp('24bit-top-down', 40, 24, 0, b''.join(padded(r) for r in reversed(rows)), top_down=True)
bgrx = b''.join(b''.join(r[i:i + 3] + b'\0' for i in range(0, len(r), 3)) for r in rows)
bmp('32bit-plain', 40, 32, 0, bgrx)
bmp('32bit-fields-52-header', 52, 32, 3, bgrx,
    masks=struct.pack('<III', 0xFF0000, 0xFF00, 0xFF))
def to555(r):
    out = b''
    for i in range(0, len(r), 3):
        b, g, red = r[i], r[i + 1], r[i + 2]
        out += struct.pack('<H', (red >> 3) << 10 | (g >> 3) << 5 | b >> 3)
    return padded(out)
bmp('16bit-555-plain', 40, 16, 0, b''.join(to555(r) for r in rows))
# Run-length 4 bits: each row one run of colour 1 then colour 2, end of line; end of picture.
palette16 = b''.join(struct.pack('<BBBB', i * 16, 255 - i * 16, i * 8, 0) for i in range(16))
rle4 = b''.join(bytes([width, 0x12, 0, 0]) for _ in rows) + b'\0\1'
bmp('4bit-rle', 40, 4, 2, rle4, palette=palette16)
# A colour table shorter than the depth allows (3 of 256), 8 bits.
palette3 = b'\0\0\xff\0' + b'\0\xff\0\0' + b'\xff\0\0\0'
bmp('8bit-short-table', 40, 8, 0, b''.join(padded(bytes((x + r) % 3 for x in range(width)))
                                           for r in range(height)), palette=palette3)

# --- WAV layouts: chunks before and around the data, lengths a killed recorder
# leaves, the extensible header on plain 16-bit stereo, a zero block align.
wav = open(sys.argv[2], 'rb').read()
fmt_at = wav.index(b'fmt ')
fmt_len = struct.unpack('<I', wav[fmt_at + 4:fmt_at + 8])[0]
fmt = wav[fmt_at + 8:fmt_at + 8 + fmt_len][:16]
data_at = wav.index(b'data')
samples = wav[data_at + 8:data_at + 8 + struct.unpack('<I', wav[data_at + 4:data_at + 8])[0]]
def chunk(tag, body, length=None):
    return tag + struct.pack('<I', len(body) if length is None else length) + body + \
        b'\0' * (len(body) % 2)
def riff(name, *chunks, riff_length=None, folder=None):
    body = b'WAVE' + b''.join(chunks)
    open(f'{folder or wav_out}/{name}.wav', 'wb').write(
        b'RIFF' + struct.pack('<I', len(body) if riff_length is None else riff_length) + body)
riff('seed-junk-before-fmt', chunk(b'JUNK', b'\0' * 28), chunk(b'fmt ', fmt),
     chunk(b'data', samples))
riff('seed-bext-before-fmt', chunk(b'bext', b'desc'.ljust(602, b'\0')), chunk(b'fmt ', fmt),
     chunk(b'data', samples))
riff('seed-odd-chunk-before-data', chunk(b'fmt ', fmt), chunk(b'LIST', b'INFOabc'),
     chunk(b'data', samples))
riff('seed-cut-short', chunk(b'fmt ', fmt), chunk(b'data', samples)[:8 + len(samples) // 2],
     riff_length=36 + len(samples))
riff('seed-data-length-0', chunk(b'fmt ', fmt), chunk(b'data', samples, length=0))
riff('seed-data-length-ffffffff', chunk(b'fmt ', fmt), chunk(b'data', samples, length=0xFFFFFFFF),
     riff_length=0xFFFFFFFF)
tag, channels, rate, byte_rate, align, bits = struct.unpack('<HHIIHH', fmt)
extensible = struct.pack('<HHIIHHHHI', 0xFFFE, channels, rate, byte_rate, align, bits, 22, bits,
                         3) + bytes.fromhex('0100000000001000800000aa00389b71')
riff('seed-s16-stereo-extensible', chunk(b'fmt ', extensible), chunk(b'data', samples))
ima = struct.pack('<HHIIHHHH', 0x11, 1, 8000, 4000, 0, 4, 2, 505)
# A block align of 0, which a WAV loader that divides by it dies of (SIGFPE); kept
# as a regression input.
riff('crash-ima-adpcm-block-align-0', chunk(b'fmt ', ima), chunk(b'data', b'\0' * 18),
     folder=findings_out)
