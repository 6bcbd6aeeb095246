#pragma once
#include <opencv2/core.hpp>
#include <atomic>
#include <memory>
namespace masks {
// The colour-model graph cut the subject, portrait and object selections end
// in: a background and a foreground model of five Gaussians each, started
// from k-means clusters of the trimap's two sides (drawn from the thread's
// generator), and per iteration: each pixel's component, the models learnt
// again, a graph of the pixels (terminal weights from the models, weights to
// the eight neighbours from the colour steps) and its minimum cut, which
// gives the unknown pixels their side. It gives the trimap the image
// library's grabCut gives for the same input, step for step: the same
// arithmetic in the same order, the same max-flow search with the same
// visiting order, so that every tie falls the same way. What it saves: the
// neighbour weights and the graph's shape are made once per cut, not per
// iteration; the component likelihoods are computed once per model for each
// distinct colour, and serve both the terminal weights and the next
// iteration's components; the learning is one pass in integers; the graph
// is a grid whose vertices hold their eight links side by side; from the
// second iteration on, the flow starts from the last cut's flow (the
// terminal weights moved by what changed) and is kept when every pixel's
// side is settled by a clear margin, the minimum cut then being the only
// one; where cuts tie, the flow is found again from nothing, so that the tie
// falls as the library's search lets it fall.
class ColourCut
{
public:
    // image: CV_8UC3 (any step); trimap: CV_8U of cv::GC_* values, same size,
    // updated in place by cut(). Both must outlive the object.
    ColourCut(const cv::Mat &image, cv::Mat &trimap);
    ~ColourCut();
    ColourCut(const ColourCut &) = delete;
    ColourCut &operator=(const ColourCut &) = delete;

    // The steps in their order (public so that a benchmark can time each);
    // run() is what callers use. A step that returns false leaves the trimap
    // as it was and ends the cut (a side without pixels, a model that cannot
    // be inverted), as the image library's grabCut throws there.
    bool initModels();        // k-means clusters of each side, the models learnt from them
    void assignComponents();  // each pixel's most likely component of its side's model
    bool learnModels();       // both models from those components
    void buildGraph();        // terminal weights from the models over the fixed shape
    void cut();               // the maximum flow; the unknown pixels take their side

    // initModels, then `iterations` times the four steps, stopping early on
    // a cancel (seen between iterations) or a failed step. Returns the
    // iterations whose cut reached the trimap.
    int run(int iterations, const std::atomic_bool *cancel = nullptr);

    // How the last cut went, for the benchmark.
    // fallbacks: the cuts that started from the last flow and were found
    // again from nothing because cuts tied.
    struct FlowCounts { long long augmentations = 0, pathSteps = 0, orphans = 0; int unknown = 0, fallbacks = 0; };
    FlowCounts counts() const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};
}
