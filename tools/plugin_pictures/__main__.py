"""Makes every picture, video and colour table in content/: `python3 tools/plugin_pictures [step...]`.

The results are committed. Run this again only after changing it or a letter style or a text template. It needs the
ffmpeg program and, for lettering, the Noto CJK fonts; the template thumbnails and the text
animations' previews need the built content_frames tool.
"""

import sys

import assets
import grades
import letters
import previews
import templates

# In this order, because previews and thumbnails show the assets.
STEPS = {"assets": assets.make, "grades": grades.make, "letters": letters.make, "previews": previews.make,
         "templates": templates.make}

for step in sys.argv[1:] or STEPS:
    STEPS[step]()
