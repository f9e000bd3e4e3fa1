"""Makes every picture, video and colour table in content/: `python3 tools/plugin_pictures [step...]`.

The results are committed. Run this again only after changing it or a letter style or a text template. It needs the
ffmpeg program and the Noto CJK fonts; the thumbnails of the templates and letter styles and the previews of the text
animations need the built content_frames tool, which draws them with the engine.
"""

import sys

import assets
import grades
import previews
import templates

# In this order, because previews and thumbnails show the assets.
STEPS = {"assets": assets.make, "grades": grades.make, "previews": previews.make, "templates": templates.make}

for step in sys.argv[1:] or STEPS:
    STEPS[step]()
