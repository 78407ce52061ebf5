"""Props: the garage's workshop pieces and the menus' pictures' own models (filled in below)."""


def models():
    return []
