// FragmentCounter: the fragments a frame shades, counted by an occlusion query (GL_SAMPLES_PASSED)
// around it, for the GL frame benchmarks' overdraw figure. Needs a current GL context while it lives.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>

class FragmentCounter {
public:
    FragmentCounter() { glGenQueries(1, &query); }
    ~FragmentCounter() { glDeleteQueries(1, &query); }
    FragmentCounter(const FragmentCounter&) = delete;
    FragmentCounter& operator=(const FragmentCounter&) = delete;
    void Begin() { glBeginQuery(GL_SAMPLES_PASSED, query); }
    // Waits for the result, so the frame has been drawn when it returns.
    uint64_t End() {
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint64 samples = 0;
        glGetQueryObjectui64v(query, GL_QUERY_RESULT, &samples);
        return samples;
    }

private:
    GLuint query = 0;
};
