from . import (
    accounts,
    catalogues,
    chat,
    control,
    files,
    generation,
    image_agent,
    media_process,
    outside,
    space,
    speech,
    text_service,
)
