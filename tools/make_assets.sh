#!/usr/bin/env bash
# Rebuilds everything under assets/: copies the fonts and their licences from the Debian
# font packages and regenerates the images and sounds. Outputs are committed; CI never runs this.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

lato=/usr/share/fonts/truetype/lato
roboto=/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF
for f in "$roboto/Roboto-Medium.ttf" "$roboto/Roboto-Black.ttf" "$lato/Lato-Heavy.ttf"; do
  if [[ ! -f "$f" ]]; then
    echo "make_assets: $f is missing; apt-get install fonts-roboto-unhinted fonts-lato" >&2
    exit 1
  fi
done

mkdir -p assets/fonts assets/licenses assets/grass assets/teams assets/sounds assets/ui
cp "$roboto/Roboto-Medium.ttf" assets/fonts/ZTNature-Medium.ttf
cp "$roboto/Roboto-Black.ttf" assets/fonts/ZTNature-Black.ttf
cp "$lato/Lato-Heavy.ttf" assets/fonts/moon_get-Heavy.ttf

cp /usr/share/common-licenses/Apache-2.0 assets/licenses/Apache-2.0.txt
{
  echo "Copyright (c) 2010-2014 by tyPoland Lukasz Dziedzic with Reserved Font Name \"Lato\"."
  echo
  echo "This Font Software is licensed under the SIL Open Font License, Version 1.1."
  echo
  echo "SIL OPEN FONT LICENSE Version 1.1 - 26 February 2007"
  echo
  # The licence paragraph of the Debian copyright file, with its field indentation undone.
  awk '/^License: OFL-1.1/{f=1;next} f&&/^[^ ]/{f=0} f' /usr/share/doc/fonts-lato/copyright \
    | sed -e 's/^ //' -e 's/^\.$//' -e 's/[[:space:]]*$//'
} > assets/licenses/OFL-1.1.txt

python3 tools/make_grass.py assets/grass/circle.png
python3 tools/make_skins.py data/teams.json assets/teams
python3 tools/make_sounds.py assets/sounds
python3 tools/make_icon.py assets/icon
python3 tools/make_ui_icons.py assets/ui
python3 tools/make_touch.py assets/touch
python3 tools/make_logo.py assets/splash/logo.png
python3 tools/check_assets.py
