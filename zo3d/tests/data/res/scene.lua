-- One frame of the sample content through "res", as a game script would draw it.
res.createSpriteSheet("images/ui.zo3d")
res.createCompoSpriteSet("images/ui_compo.zo3d")
res.createBitmapFont("fonts/DejaVuSans-24.zo3d")
res.createTextGroupSet("localization/TEXTS_BASIC.zo3d")
res.loadLocale("TEXTS_BASIC", "en_EN")
res.useFont("DejaVuSans-24")

res.drawString("TEXTS_BASIC", "PLAY", 80, 8, "HCENTER")
res.drawSprite("star_button", 40, 60)
res.drawSprite("badge_arrow", 110, 60)
res.drawSprite("arrow", 10, 100, "TOP", "LEFT", 32, 18)
local width, height = res.getSpriteBounds("badge")
res.drawString("", width .. "x" .. height, 150, 112, "BOTTOM", "RIGHT")
