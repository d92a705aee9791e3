/*
 * Captures pictures from a Video4Linux device through driver buffers mapped into this process. The
 * constructor settles format and size with the driver and maps the buffers; startDevice() queues
 * them and starts streaming, and stopDevice() ends that, so one open device can be played and
 * stopped repeatedly. In between, the base class's capture thread calls nextFrame(), which takes a
 * filled buffer, converts it to RGBA and queues it again. Format, size, stride and mappings are
 * only read after construction, so both threads use them without a lock.
 */
#include "platform/V4l2CameraFeed.h"

#include "platform/ImageCodecs.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>

namespace platform {
namespace {

// Repeats a call that a signal interrupted. On any other failure errno still holds the cause,
// which callers put into their messages.
int xioctl(int fd, unsigned long request, void* arg) {
    int r = 0;
    do {
        r = ::ioctl(fd, request, arg);
    } while (r < 0 && errno == EINTR);
    return r;
}

// Luma outside the studio range lands outside a byte: with neutral colour, Y = 255 gives 278 and Y
// = 0 gives -19, which become 255 and 0 instead of wrapping round.
std::uint8_t clip(int v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Only a request: the driver writes the count it grants back into req.count, and that many are
// mapped.
constexpr unsigned kBufferCount = 4;

} // namespace

// Emptying the source matters: buffers_ moves its elements when it grows, and the moved-from
// destructor would otherwise unmap memory still in use.
V4l2CameraFeed::Mapping::Mapping(Mapping&& o) noexcept
    : data(std::exchange(o.data, nullptr)), length(std::exchange(o.length, 0)) {}

V4l2CameraFeed::Mapping::~Mapping() {
    if (data != nullptr) {
        ::munmap(data, length);
    }
}

V4l2CameraFeed::V4l2CameraFeed(const std::string& path, const std::string& name, int width,
                               int height, int fps)
    : name_(name) {
    // The message ends with the text for errno, so checks that fail without a system call set
    // errno themselves first.
    auto fail = [&](const std::string& what) {
        throw engine::ServiceError("Camera '" + name + "' (" + path + "): " + what + ": " +
                                   std::strerror(errno));
    };
    // Non-blocking, so that taking a buffer when none is filled returns EAGAIN, which nextFrame()
    // treats as no frame yet.
    fd_ = engine::UniqueFd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (!fd_) {
        fail("cannot open");
    }
    v4l2_format fmt{};
    bool found = false;
    for (const std::uint32_t wanted : {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_MJPEG}) {
        fmt = {};
        fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        fmt.fmt.pix.width = static_cast<std::uint32_t>(width);
        fmt.fmt.pix.height = static_cast<std::uint32_t>(height);
        fmt.fmt.pix.pixelformat = wanted;
        fmt.fmt.pix.field = V4L2_FIELD_ANY;
        if (xioctl(fd_.get(), VIDIOC_S_FMT, &fmt) != 0) {
            fail("cannot set the picture format");
        }
        // VIDIOC_S_FMT may succeed and still substitute another format, so the answer is compared
        // with the request. YUYV comes first and MJPEG is tried only when the driver replaces it.
        if (fmt.fmt.pix.pixelformat == wanted) {
            found = true;
            break;
        }
    }
    if (!found) {
        errno = ENOTSUP;
        fail("offers neither YUYV nor MJPEG");
    }
    // The driver may also have changed the size; from here on its values count, not the requested
    // ones.
    pixelFormat_ = fmt.fmt.pix.pixelformat;
    width_ = static_cast<int>(fmt.fmt.pix.width);
    height_ = static_cast<int>(fmt.fmt.pix.height);
    if (width_ <= 0 || height_ <= 0 || width_ > 8192 || height_ > 8192) {
        errno = EINVAL;
        fail("reports an unusable size " + std::to_string(width_) + "x" + std::to_string(height_));
    }
    // Rows may be padded, so the driver's row length is preferred. Without one, YUYV takes two
    // bytes per pixel: 640 pixels make 1280 bytes.
    stride_ = fmt.fmt.pix.bytesperline != 0 ? fmt.fmt.pix.bytesperline
                                            : static_cast<std::size_t>(width_) * 2;

    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    parm.parm.capture.timeperframe.numerator = 1;
    parm.parm.capture.timeperframe.denominator = static_cast<std::uint32_t>(fps);
    xioctl(fd_.get(), VIDIOC_S_PARM, &parm); // a wish; drivers may keep their own rate

    v4l2_requestbuffers req{};
    req.count = kBufferCount;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    if (xioctl(fd_.get(), VIDIOC_REQBUFS, &req) != 0) {
        fail("cannot get capture buffers (busy?)");
    }
    // With a single buffer the driver would have nothing to fill while nextFrame() converts the
    // picture in it.
    if (req.count < 2) {
        errno = ENOMEM;
        fail("gave too few capture buffers");
    }
    for (std::uint32_t i = 0; i < req.count; ++i) {
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        buf.index = i;
        if (xioctl(fd_.get(), VIDIOC_QUERYBUF, &buf) != 0) {
            fail("cannot query a capture buffer");
        }
        void* data = ::mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_.get(),
                            buf.m.offset);
        if (data == MAP_FAILED) {
            fail("cannot map a capture buffer");
        }
        // Stored at once, so that if a later buffer fails and the constructor throws, the mappings
        // made so far are released with buffers_.
        buffers_.emplace_back(data, buf.length);
    }
}

// stop() has to run here: it joins the thread that calls nextFrame() and then calls stopDevice(),
// and neither override is reachable once the base destructor runs.
V4l2CameraFeed::~V4l2CameraFeed() {
    stop();
}

// Every buffer is queued before streaming starts, so the driver has room for the first pictures.
// play() creates the capture thread only after this returns true.
bool V4l2CameraFeed::startDevice(std::string& error) {
    for (std::uint32_t i = 0; i < buffers_.size(); ++i) {
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        buf.index = i;
        if (xioctl(fd_.get(), VIDIOC_QBUF, &buf) != 0) {
            error = "Camera '" + name_ + "': cannot queue a buffer: " + std::strerror(errno);
            return false;
        }
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(fd_.get(), VIDIOC_STREAMON, &type) != 0) {
        error = "Camera '" + name_ + "': cannot start streaming: " + std::strerror(errno);
        return false;
    }
    return true;
}

void V4l2CameraFeed::stopDevice() {
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    xioctl(fd_.get(), VIDIOC_STREAMOFF, &type); // also takes back every queued buffer
}

ThreadedCameraFeed::Next V4l2CameraFeed::nextFrame(engine::Image& out, std::uint64_t,
                                                   const std::atomic<bool>&) {
    pollfd p{fd_.get(), POLLIN, 0};
    // Waiting at most 100 ms lets the capture loop check its stop flag regularly, even when the
    // camera sends nothing.
    const int ready = ::poll(&p, 1, 100);
    if (ready == 0 || (ready < 0 && errno == EINTR)) {
        return Next::None;
    }
    if (ready < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
        reportError("Camera '" + name_ + "': the device stopped delivering frames");
        return Next::Fatal;
    }
    v4l2_buffer buf{};
    buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buf.memory = V4L2_MEMORY_MMAP;
    if (xioctl(fd_.get(), VIDIOC_DQBUF, &buf) != 0) {
        if (errno == EAGAIN) {
            return Next::None;
        }
        reportError("Camera '" + name_ + "': " + std::strerror(errno));
        return Next::Fatal;
    }
    // The buffer now belongs to this process. The branches below set the result instead of
    // returning, because a buffer that is not queued again is lost to the driver until streaming
    // restarts.
    Next result = Next::None;
    if (buf.index < buffers_.size() && (buf.flags & V4L2_BUF_FLAG_ERROR) == 0) {
        const Mapping& m = buffers_[buf.index];
        const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(m.data),
                                                  std::min<std::size_t>(buf.bytesused, m.length));
        if (pixelFormat_ == V4L2_PIX_FMT_YUYV) {
            // The last row needs no padding: with 640x480 and a stride of 1344, 1344 * 479 + 1280
            // = 645056 bytes are enough. A shorter frame is dropped.
            if (bytes.size() >= stride_ * static_cast<std::size_t>(height_ - 1) +
                                    static_cast<std::size_t>(width_) * 2) {
                yuyvToRgba(bytes, width_, height_, stride_, out);
                result = Next::Frame;
            }
        } else {
            try {
                out = ImageCodecs::decodeJpeg(bytes, "camera frame",
                                              engine::DecodeLimits{4096, 4096LL * 4096, 32u << 20});
                result = Next::Frame;
            } catch (const engine::ServiceError& e) {
                reportError(e.what()); // a damaged frame is skipped
            }
        }
    }
    // Only after the conversion, since the driver may overwrite the buffer as soon as it is
    // queued.
    if (xioctl(fd_.get(), VIDIOC_QBUF, &buf) != 0) {
        reportError("Camera '" + name_ + "': cannot queue a buffer: " + std::strerror(errno));
        return Next::Fatal;
    }
    return result;
}

void V4l2CameraFeed::yuyvToRgba(std::span<const std::uint8_t> yuyv, int width, int height,
                                std::size_t stride, engine::Image& out) {
    // Buffers come back through the base class's swaps, so at a steady size they are reused
    // without a new allocation; every pixel is overwritten below.
    if (out.width != width || out.height != height) {
        out = engine::Image(width, height);
    }
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = yuyv.data() + static_cast<std::size_t>(y) * stride;
        std::uint8_t* dst = out.row(y);
        // Four bytes hold two pixels that share U and V. The factors are scaled by 256, and adding
        // 128 before the shift rounds: Y = 235 with U = V = 128 gives (298 * 219 + 128) >> 8 =
        // 255.
        for (int x = 0; x < width; x += 2) {
            const int u = src[1] - 128;
            const int v = src[3] - 128;
            // With an odd width the last pair writes one pixel only, so dst stays within its row.
            for (int k = 0; k < 2 && x + k < width; ++k) {
                const int c = 298 * (src[k * 2] - 16);
                dst[0] = clip((c + 409 * v + 128) >> 8);
                dst[1] = clip((c - 100 * u - 208 * v + 128) >> 8);
                dst[2] = clip((c + 516 * u + 128) >> 8);
                dst[3] = 255;
                dst += 4;
            }
            src += 4;
        }
    }
}

} // namespace platform
