#!/usr/bin/env python3
"""Makes the game's models as .glb files next to this script.

    python3 content/models/generate_models.py

The models are made in the modules beside it: trucks.py (the five cabs on their chassis),
wheels.py (tyres and rim sets), trailer.py (the trailer and the truck's accessories), cargo.py (a
piece of each kind of load), cars.py (the traffic's body types) and props.py (the garage's
workshop and the menus' pictures' props).

Any file may be replaced by a modeller's export: keep the file name, +z forward, +y up, metres,
and the material names the game binds (Paint takes the player's or the car's colour, Rim the rim
set's, the cars' lamp glass HeadLamp, TailLamp, BrakeLamp, IndicatorLeft and IndicatorRight is lit
by the game; the others keep their own colours, and Glass turns see-through in the cab view).
A file `<name>_far.glb` beside a model is its cheaper version, drawn from a distance; its
materials are matched to the near one's by name. Origins: trucks and trailers on the ground under
the vehicle's centre; wheels at the hub, axle along x, the outer face towards +x; cargo on the
deck's middle; props at their foot.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cargo  # noqa: E402
import cars  # noqa: E402
import props  # noqa: E402
import trailer  # noqa: E402
import trucks  # noqa: E402
import wheels  # noqa: E402
from glb import triangle_count, write_glb  # noqa: E402

OUT = os.path.dirname(os.path.abspath(__file__))


def all_models():
    return trucks.models() + wheels.models() + trailer.models() + cargo.models() + cars.models() + props.models()


def main():
    models = all_models()
    names = set()
    for m in models:
        if m.name in names:
            raise ValueError("two models named " + m.name)
        names.add(m.name)
        write_glb(m, os.path.join(OUT, m.name + ".glb"))
    # Files of models no longer made go, so that the game cannot pick up a stale one.
    for f in os.listdir(OUT):
        if f.endswith(".glb") and f[:-4] not in names:
            os.remove(os.path.join(OUT, f))
    print("wrote %d models (%d triangles) to %s" % (len(models), sum(triangle_count(m) for m in models), OUT))


if __name__ == "__main__":
    main()
