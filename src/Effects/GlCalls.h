/*
 * Looks up OpenGL functions by name through SFML and keeps them as typed pointers in one shared,
 * read-only table. The first call of Get runs Load, which fills a fresh table from the current
 * context; later calls return that same table without another lookup. Functions that may exist
 * only under an extension name go through Either, which tries the core name first. A pointer can
 * stay null, so code that uses one of the newer functions has to test it first, or ask
 * HasFramebufferBlit for the whole framebuffer set.
 */
#pragma once

#include <SFML/Window/Context.hpp>

#include <cstdint>

namespace KV
{

// The few plain OpenGL entry points the drawing shortcuts need that SFML 2.5 does not wrap,
// asked of the current context once instead of linking the GL library for them.
struct GlCalls
{
    static constexpr unsigned int kBlend = 0x0BE2;            // GL_BLEND
    static constexpr unsigned int kScissorTest = 0x0C11;      // GL_SCISSOR_TEST
    static constexpr unsigned int kTexture2D = 0x0DE1;        // GL_TEXTURE_2D
    // This is a name to query with getInteger, while kTexture2D is the target handed to
    // bindTexture; the two can't be swapped.
    static constexpr unsigned int kTextureBinding2D = 0x8069; // GL_TEXTURE_BINDING_2D
    // Signed, unlike its neighbours, because glTexImage2D takes its internal format as a signed
    // int; the pixel format parameter after it is unsigned.
    static constexpr int kRgba = 0x1908;                      // GL_RGBA
    static constexpr unsigned int kBgra = 0x80E1;             // GL_BGRA
    static constexpr unsigned int kUnsignedByte = 0x1401;     // GL_UNSIGNED_BYTE
    static constexpr unsigned int kDrawFramebuffer = 0x8CA9;  // GL_DRAW_FRAMEBUFFER
    // Queried through getInteger to learn which framebuffer is bound for drawing, so that it can
    // be bound again after a detour; kDrawFramebuffer is the target to bind it to.
    static constexpr unsigned int kDrawFramebufferBinding = 0x8CA6; // GL_DRAW_FRAMEBUFFER_BINDING
    static constexpr unsigned int kColorAttachment0 = 0x8CE0;      // GL_COLOR_ATTACHMENT0
    static constexpr unsigned int kFramebufferComplete = 0x8CD5;   // GL_FRAMEBUFFER_COMPLETE
    static constexpr unsigned int kColorBufferBit = 0x4000;        // GL_COLOR_BUFFER_BIT
    static constexpr unsigned int kSampleBuffers = 0x80A8;         // GL_SAMPLE_BUFFERS
    static constexpr unsigned int kNearest = 0x2600;               // GL_NEAREST
    // The one condition fenceSync accepts: the fence signals once the commands issued before it
    // have completed.
    static constexpr unsigned int kSyncGpuCommandsComplete = 0x9117; // GL_SYNC_GPU_COMMANDS_COMPLETE
    // The answer of clientWaitSync when the time ran out before the fence signalled, so the work
    // behind it may still be running.
    static constexpr unsigned int kTimeoutExpired = 0x911B;          // GL_TIMEOUT_EXPIRED

    using EnableFn = void (*)(unsigned int);
    using ScissorFn = void (*)(int, int, int, int);
    using BindFn = void (*)(unsigned int, unsigned int);
    using GetIntegerFn = void (*)(unsigned int, int*);
    using TexImageFn = void (*)(unsigned int, int, int, int, int, int, unsigned int, unsigned int,
                                const void*);
    using TexSubImageFn = void (*)(unsigned int, int, int, int, int, int, unsigned int, unsigned int,
                                   const void*);
    using ColorMaskFn = void (*)(unsigned char, unsigned char, unsigned char, unsigned char);
    using CopyTexSubImageFn = void (*)(unsigned int, int, int, int, int, int, int, int);
    using FramebuffersFn = void (*)(int, unsigned int*);
    using FramebufferTextureFn = void (*)(unsigned int, unsigned int, unsigned int, unsigned int, int);
    using CheckFramebufferFn = unsigned int (*)(unsigned int);
    using BlitFramebufferFn = void (*)(int, int, int, int, int, int, int, int, unsigned int, unsigned int);
    using FlushFn = void (*)();
    using Sync = struct SyncObject*;
    using FenceSyncFn = Sync (*)(unsigned int, unsigned int);
    using ClientWaitSyncFn = unsigned int (*)(Sync, unsigned int, std::uint64_t);
    using DeleteSyncFn = void (*)(Sync);

    // Null by default, so a table that has not been through Load holds no stray addresses.
    EnableFn enable = nullptr;
    EnableFn disable = nullptr;
    ScissorFn scissor = nullptr;
    BindFn bindTexture = nullptr;
    GetIntegerFn getInteger = nullptr;
    TexImageFn texImage = nullptr;
    TexSubImageFn texSubImage = nullptr;
    ColorMaskFn colorMask = nullptr;
    CopyTexSubImageFn copyTexSubImage = nullptr;
    FlushFn flush = nullptr;
    // Shares its signature with flush but not its cost: glFlush only sends the queued commands on,
    // while glFinish blocks until they have completed.
    FlushFn finish = nullptr;
    // Fences belong to OpenGL 3.2 or the ARB_sync extension and are looked up under their core
    // names only, so the three pointers may be null on an older context.
    FenceSyncFn fenceSync = nullptr;
    ClientWaitSyncFn clientWaitSync = nullptr;
    DeleteSyncFn deleteSync = nullptr;
    // Framebuffer objects and their blit (OpenGL 3.0, or the EXT extensions before it).
    FramebuffersFn genFramebuffers = nullptr;
    FramebuffersFn deleteFramebuffers = nullptr;
    BindFn bindFramebuffer = nullptr;
    FramebufferTextureFn framebufferTexture2D = nullptr;
    CheckFramebufferFn checkFramebufferStatus = nullptr;
    BlitFramebufferFn blitFramebuffer = nullptr;

    bool HasFramebufferBlit() const
    {
        // A blit needs a framebuffer made, bound, given a texture, checked and deleted again, so a
        // set with one pointer lacking counts as no support.
        return genFramebuffers && deleteFramebuffers && bindFramebuffer && framebufferTexture2D &&
               checkFramebufferStatus && blitFramebuffer;
    }

    // The loaded entry points (a GL context must be current the first time); null members
    // where the context had none.
    static const GlCalls& Get()
    {
        // A function-local static is initialised once, even with several threads arriving
        // together. What the first call finds stays for the rest of the run, which is why the
        // context must be current by then.
        static const GlCalls calls = Load();
        return calls;
    }

private:
    static GlCalls Load()
    {
        GlCalls c;
        c.enable = reinterpret_cast<EnableFn>(sf::Context::getFunction("glEnable"));
        c.disable = reinterpret_cast<EnableFn>(sf::Context::getFunction("glDisable"));
        c.scissor = reinterpret_cast<ScissorFn>(sf::Context::getFunction("glScissor"));
        c.bindTexture = reinterpret_cast<BindFn>(sf::Context::getFunction("glBindTexture"));
        c.getInteger = reinterpret_cast<GetIntegerFn>(sf::Context::getFunction("glGetIntegerv"));
        c.texImage = reinterpret_cast<TexImageFn>(sf::Context::getFunction("glTexImage2D"));
        c.texSubImage = reinterpret_cast<TexSubImageFn>(sf::Context::getFunction("glTexSubImage2D"));
        c.colorMask = reinterpret_cast<ColorMaskFn>(sf::Context::getFunction("glColorMask"));
        c.copyTexSubImage =
            reinterpret_cast<CopyTexSubImageFn>(sf::Context::getFunction("glCopyTexSubImage2D"));
        c.flush = reinterpret_cast<FlushFn>(sf::Context::getFunction("glFlush"));
        c.finish = reinterpret_cast<FlushFn>(sf::Context::getFunction("glFinish"));
        c.fenceSync = reinterpret_cast<FenceSyncFn>(sf::Context::getFunction("glFenceSync"));
        c.clientWaitSync = reinterpret_cast<ClientWaitSyncFn>(sf::Context::getFunction("glClientWaitSync"));
        c.deleteSync = reinterpret_cast<DeleteSyncFn>(sf::Context::getFunction("glDeleteSync"));
        // The pointer type is the same for both names, since the EXT functions take the same
        // parameters as the core ones.
        c.genFramebuffers = reinterpret_cast<FramebuffersFn>(Either("glGenFramebuffers", "glGenFramebuffersEXT"));
        c.deleteFramebuffers =
            reinterpret_cast<FramebuffersFn>(Either("glDeleteFramebuffers", "glDeleteFramebuffersEXT"));
        c.bindFramebuffer = reinterpret_cast<BindFn>(Either("glBindFramebuffer", "glBindFramebufferEXT"));
        c.framebufferTexture2D = reinterpret_cast<FramebufferTextureFn>(
            Either("glFramebufferTexture2D", "glFramebufferTexture2DEXT"));
        c.checkFramebufferStatus = reinterpret_cast<CheckFramebufferFn>(
            Either("glCheckFramebufferStatus", "glCheckFramebufferStatusEXT"));
        c.blitFramebuffer =
            reinterpret_cast<BlitFramebufferFn>(Either("glBlitFramebuffer", "glBlitFramebufferEXT"));
        return c;
    }

    static sf::GlFunctionPointer Either(const char* core, const char* extension)
    {
        sf::GlFunctionPointer f = sf::Context::getFunction(core);
        // Null comes back only when neither name is known, and HasFramebufferBlit then reports
        // false.
        return f ? f : sf::Context::getFunction(extension);
    }
};

} // namespace KV
