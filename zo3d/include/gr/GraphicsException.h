#ifndef GR_GRAPHICSEXCEPTION_H
#define GR_GRAPHICSEXCEPTION_H

#include <lang/Exception.h>

namespace gr {

/** A rendering device failure. */
class GraphicsException : public lang::Exception {
public:
    using lang::Exception::Exception;
};

} // namespace gr

#endif
