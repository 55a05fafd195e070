"""Opens every shipped asset with the libraries the game uses (SDL2_ttf, SDL2_image,
SDL2_mixer) and checks the formats and the size budget. Exits non-zero on any failure."""

import ctypes
import ctypes.util
import os
import sys
import wave

FONTS = ["assets/fonts/ZTNature-Medium.ttf", "assets/fonts/ZTNature-Black.ttf",
         "assets/fonts/moon_get-Heavy.ttf"]
IMAGES = {
    "assets/grass/circle.png": False,
    "assets/teams/gb0hZ6.png": True,
    "assets/teams/ugl8et.png": True,
    "assets/ui/chat.png": True,
    "assets/ui/team.png": True,
    "assets/ui/menu.png": True,
    "assets/ui/close.png": True,
    "assets/ui/badge.png": True,
    "assets/touch/joystick_base.png": True,
    "assets/touch/joystick_knob.png": True,
    "assets/touch/kick_button.png": True,
    "assets/splash/logo.png": True,
}
SOUNDS = ["assets/sounds/kick.wav", "assets/sounds/post.wav", "assets/sounds/whistle.wav"]
BUDGET_BYTES = 2 * 1024 * 1024


class Surface(ctypes.Structure):
    _fields_ = [("flags", ctypes.c_uint32), ("format", ctypes.c_void_p),
                ("w", ctypes.c_int), ("h", ctypes.c_int)]


class PixelFormat(ctypes.Structure):
    _fields_ = [("format", ctypes.c_uint32), ("palette", ctypes.c_void_p),
                ("bits", ctypes.c_uint8), ("bytes", ctypes.c_uint8), ("pad", ctypes.c_uint8 * 2),
                ("rmask", ctypes.c_uint32), ("gmask", ctypes.c_uint32),
                ("bmask", ctypes.c_uint32), ("amask", ctypes.c_uint32)]


def load(name):
    path = ctypes.util.find_library(name)
    if not path:
        sys.exit("check_assets: lib%s not found" % name)
    return ctypes.CDLL(path)


def main():
    failures = []
    os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
    sdl, ttf, img, mix = load("SDL2"), load("SDL2_ttf"), load("SDL2_image"), load("SDL2_mixer")
    for lib, fn in ((ttf, "TTF_OpenFont"), (img, "IMG_Load"), (mix, "Mix_LoadWAV_RW")):
        getattr(lib, fn).restype = ctypes.c_void_p
    sdl.SDL_RWFromFile.restype = ctypes.c_void_p
    sdl.SDL_GetError.restype = ctypes.c_char_p
    sdl.SDL_Init(0x10)  # SDL_INIT_AUDIO
    ttf.TTF_Init()
    mix.Mix_OpenAudio(44100, 0x8010, 2, 1024)

    for path in FONTS:
        with open(path, "rb") as f:
            if f.read(4) != b"\x00\x01\x00\x00":
                failures.append("%s: not TrueType outlines" % path)
        font = ttf.TTF_OpenFont(path.encode(), 80)
        if not font:
            failures.append("%s: %s" % (path, sdl.SDL_GetError().decode()))
            continue
        ttf.TTF_CloseFont(ctypes.c_void_p(font))

    for path, needs_alpha in IMAGES.items():
        surface = img.IMG_Load(path.encode())
        if not surface:
            failures.append("%s: %s" % (path, sdl.SDL_GetError().decode()))
            continue
        s = Surface.from_address(surface)
        amask = PixelFormat.from_address(s.format).amask
        if needs_alpha and not amask:
            failures.append("%s: no alpha channel" % path)
        print("%s: %dx%d" % (path, s.w, s.h))
        sdl.SDL_FreeSurface(ctypes.c_void_p(surface))

    for path in SOUNDS:
        try:
            with wave.open(path) as w:
                if (w.getframerate(), w.getsampwidth()) != (44100, 2):
                    failures.append("%s: not 44.1 kHz 16-bit" % path)
                print("%s: %.2f s" % (path, w.getnframes() / w.getframerate()))
        except (OSError, EOFError, wave.Error) as e:
            failures.append("%s: %s" % (path, e))
            continue
        rw = sdl.SDL_RWFromFile(path.encode(), b"rb")
        chunk = mix.Mix_LoadWAV_RW(ctypes.c_void_p(rw), 1)
        if not chunk:
            failures.append("%s: %s" % (path, sdl.SDL_GetError().decode()))
            continue
        mix.Mix_FreeChunk(ctypes.c_void_p(chunk))

    total = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk("assets") for f in fs)
    print("assets/: %d bytes" % total)
    if total > BUDGET_BYTES:
        failures.append("assets/ is %d bytes, over the %d budget" % (total, BUDGET_BYTES))

    mix.Mix_CloseAudio()
    ttf.TTF_Quit()
    sdl.SDL_Quit()
    for f in failures:
        print("check_assets: " + f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
