// The headless context: what it logs, with the clip rectangle of each call, and what it counts.
#include "NullContext.h"

#include <gr/RenderState2D.h>
#include <gr/Image.h>
#include <math/float4.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Lines = std::vector<std::string>;

TEST(NullContext, LogsEveryDrawWithItsClipAndCountsFrames) {
    NullContext ctx(320, 200);
    EXPECT_EQ(320, ctx.width());
    EXPECT_EQ(200, ctx.height());
    // reset gives the context a new size; the width of 100 shows it replaced the constructor's
    // 320.
    ctx.reset(100, 50);
    EXPECT_EQ(100, ctx.width());

    ctx.setup("img").fixedWidth = 30;
    ctx.setup("img").fixedHeight = 10;
    ctx.setup("img").texture = false;
    lang::Ptr<gr::Image> image = ctx.createImage("img");
    // No clip rectangle has been set yet, so this call logs the default of -32000 to 32000 on each
    // side.
    ctx.fillRect2D(0xff00ff00, 1, 2, 3, 4);
    ctx.getRenderState2D().clipRect = gr::Rect(5, 6, 7, 8);
    ctx.drawLine2D(0x80000001, 1, 2, 3, 4, 5);
    ctx.texturizeRect2D(image, math::float4(16, 8, 1, 2), 1, 2, 3, 4);
    // The image's own draw logs under its setup name, with the destination position and size (60
    // by 20) before the source rectangle.
    image->draw(&ctx, 1, 2, 0, 0, 30, 10, 60, 20);
    EXPECT_EQ((Lines{"fill ff00ff00 1 2 3 4 clip -32000 -32000 32000 32000",
                     "line 80000001 1 2 3 4 5 clip 5 6 7 8",
                     "texturize img 1 2 3 4 16 8 1 2 clip 5 6 7 8",
                     "img src 1 2 60 20 0 0 30 10 clip 5 6 7 8"}),
              ctx.log());

    ctx.setLogging(false);
    ctx.fillRect2D(0, 0, 0, 1, 1);
    image->draw(&ctx, 0, 0, 0, 0, 1, 1, 1, 1);
    // With logging off the two calls add no lines but still count as draws: 4 logged plus 2 give
    // 6.
    EXPECT_EQ(4u, ctx.log().size());
    EXPECT_EQ(6, ctx.draws());

    // clear is counted in the public clears field, while each present adds to presentCount.
    ctx.clear(0, true, true, false);
    ctx.present();
    ctx.present();
    EXPECT_EQ(1, ctx.clears);
    EXPECT_EQ(2, ctx.presentCount());
}
