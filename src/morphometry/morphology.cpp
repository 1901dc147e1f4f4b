/*
 * Turns parsed SWC samples into a Morphology: buildMorphology maps sample numbers to file
 * positions through SampleIndex, resolves each parent, then reorders the samples so parents come
 * first, reporting a repeated number, a missing parent or a cycle as SwcError with the line at
 * fault. The reordered parent array is linked into compressed children lists by linkChildren, and
 * describeSoma then fits a sphere to the type-1 samples. Every index in the result refers to the
 * new order; the line array keeps each sample's place in the file.
 */
#include "morphometry/morphology.h"

#include "morphometry/swc_error.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace arborist {

namespace {

// Sample number to position in the file: a table when the numbers are dense (the usual
// 1..n), a hash map otherwise.
class SampleIndex {
public:
    explicit SampleIndex(const std::vector<SwcSample>& samples) {
        int64_t largest = 0;
        for (const SwcSample& sample : samples) {
            largest = std::max(largest, sample.id);
        }
        // Example: 100 samples numbered 1 to 100 use a table of 101 slots, while 10 samples
        // reaching 1,000,000 use the map.
        dense_ = largest < 4 * static_cast<int64_t>(samples.size()) + 1024;
        if (dense_) {
            table_.assign(static_cast<std::size_t>(largest) + 1, -1);
        } else {
            map_.reserve(samples.size());
        }
    }

    // False when the number is taken already; first is then its first sample.
    bool insert(int64_t id, int32_t index, int32_t& first) {
        if (dense_) {
            int32_t& slot = table_[id];
            first = slot;
            if (slot >= 0) {
                return false;
            }
            slot = index;
            return true;
        }
        const auto [where, inserted] = map_.emplace(id, index);
        first = where->second;
        return inserted;
    }

    int32_t find(int64_t id) const {
        if (dense_) {
            // Numbers outside the table, negative ones included, are not found.
            return id >= 0 && id < static_cast<int64_t>(table_.size()) ? table_[id] : -1;
        }
        const auto where = map_.find(id);
        return where == map_.end() ? -1 : where->second;
    }

private:
    bool dense_ = true;
    std::vector<int32_t> table_;
    std::unordered_map<int64_t, int32_t> map_;
};

// Joins with commas and a final and: 4, 7 and 9; two numbers give 4 and 9; one stands alone.
std::string listOfNumbers(const std::vector<int64_t>& numbers) {
    std::string text;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) {
            text += i + 1 == numbers.size() ? " and " : ", ";
        }
        text += std::to_string(numbers[i]);
    }
    return text;
}

// Children lists in file order for the given parents (compressed rows).
void linkChildren(const std::vector<int32_t>& parent, std::vector<int32_t>& begin, std::vector<int32_t>& children) {
    const std::size_t n = parent.size();
    // A counting sort: each parent's children are counted into begin[p + 1], then running sums
    // taken. For parents -1, 0, 0, 1, begin becomes 0, 2, 3, 3, 3 and children 1, 2, 3.
    begin.assign(n + 1, 0);
    for (const int32_t p : parent) {
        if (p >= 0) {
            ++begin[p + 1];
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        begin[i + 1] += begin[i];
    }
    children.resize(begin[n]);
    // next holds each parent's fill position; scanning i upward keeps siblings in index order.
    std::vector<int32_t> next(begin.begin(), begin.end() - 1);
    for (std::size_t i = 0; i < n; ++i) {
        if (parent[i] >= 0) {
            children[next[parent[i]]++] = static_cast<int32_t>(i);
        }
    }
}

// The samples that no root reaches lie on or behind a cycle of parents: reports the
// cycle that the first of them (in file order) leads to.
[[noreturn]] void reportCycle(const std::vector<SwcSample>& samples, const std::vector<int32_t>& parent,
                              const std::vector<char>& reached, const std::string& name) {
    // An unreached sample has a parent, since every root is reached, and that parent is unreached
    // too, so following parents from it must repeat a sample; the first repeat lies on the cycle.
    int32_t at = static_cast<int32_t>(std::find(reached.begin(), reached.end(), 0) - reached.begin());
    std::vector<int32_t> seenAt(samples.size(), -1);
    for (int32_t step = 0; seenAt[at] < 0; ++step) {
        seenAt[at] = step;
        at = parent[at];
    }
    std::vector<int32_t> cycle{at};
    // Collects the cycle once around, starting and ending at the repeated sample.
    for (int32_t next = parent[at]; next != at; next = parent[next]) {
        cycle.push_back(next);
    }
    std::sort(cycle.begin(), cycle.end());  // file order
    const SwcSample& first = samples[cycle.front()];
    // A sample whose parent number is its own forms a cycle of one.
    if (cycle.size() == 1) {
        throw SwcError(name, first.line, "sample " + std::to_string(first.id) + " is its own parent");
    }
    std::vector<int64_t> ids;
    for (const int32_t member : cycle) {
        ids.push_back(samples[member].id);
    }
    throw SwcError(name, first.line, "the parents of samples " + listOfNumbers(ids) + " form a cycle");
}

// An order in which parents come before children: the file's own when it is one, else
// depth first from the roots, children in file order.
std::vector<int32_t> parentsFirstOrder(const std::vector<SwcSample>& samples, const std::vector<int32_t>& parent,
                                       const std::string& name) {
    const auto n = static_cast<int32_t>(parent.size());
    std::vector<int32_t> order(n);
    bool sorted = true;
    for (int32_t i = 0; i < n; ++i) {
        order[i] = i;
        // A root's -1 is below every index, so it never spoils the check.
        sorted = sorted && parent[i] < i;
    }
    if (sorted) {
        return order;
    }
    std::vector<int32_t> begin;
    std::vector<int32_t> children;
    linkChildren(parent, begin, children);
    std::vector<char> reached(n, 0);
    std::vector<int32_t> stack;
    order.clear();
    for (int32_t root = 0; root < n; ++root) {
        if (parent[root] >= 0) {
            continue;
        }
        stack.push_back(root);
        while (!stack.empty()) {
            const int32_t at = stack.back();
            stack.pop_back();
            reached[at] = 1;
            order.push_back(at);
            // Children pushed last to first pop in file order, so each sibling's whole subtree
            // comes before the next sibling's, and linking the new order keeps siblings in file
            // order.
            for (int32_t c = begin[at + 1] - 1; c >= begin[at]; --c) {
                stack.push_back(children[c]);
            }
        }
    }
    // Fewer samples than the file holds means some never hang from a root.
    if (static_cast<int32_t>(order.size()) != n) {
        reportCycle(samples, parent, reached, name);
    }
    return order;
}

// A centre sample with two children one radius away on opposite sides.
bool isThreePointSoma(const Morphology& m, const std::vector<int32_t>& soma) {
    if (soma.size() != 3) {
        return false;
    }
    const int32_t centre = soma[0];
    const int32_t a = soma[1];
    const int32_t b = soma[2];
    if (m.parent[a] != centre || m.parent[b] != centre) {
        return false;
    }
    const Point3& c = m.position[centre];
    const Point3& pa = m.position[a];
    const Point3& pb = m.position[b];
    const double r = m.radius[centre];
    // Example: centre at the origin with radius 10 and children at (0, 10, 0) and (0, -10, 0) lie
    // 10 away and their offsets cancel, well within the tolerance of 0.5.
    const double tolerance = 0.05 * r;
    // Sum of the two offsets from the centre, near zero when they point opposite ways.
    const Point3 opposite{pa.x + pb.x - 2 * c.x, pa.y + pb.y - 2 * c.y, pa.z + pb.z - 2 * c.z};
    return r > 0 && std::fabs(distance(c, pa) - r) <= tolerance && std::fabs(distance(c, pb) - r) <= tolerance &&
           distance(opposite, Point3{}) <= tolerance;
}

}  // namespace

Soma describeSoma(const Morphology& m) {
    std::vector<int32_t> soma;
    for (int32_t i = 0; i < m.size(); ++i) {
        if (m.isSoma(i)) {
            soma.push_back(i);
        }
    }
    Soma result;
    if (soma.empty()) {
        // Distances are then taken from the first root.
        result.centre = m.position.empty() ? Point3{} : m.position.front();
        return result;
    }
    // One point and the three-point pattern both take the first soma sample's position and radius.
    if (soma.size() == 1 || isThreePointSoma(m, soma)) {
        result.shape = soma.size() == 1 ? SomaShape::OnePoint : SomaShape::ThreePoint;
        result.centre = m.position[soma[0]];
        result.radius = m.radius[soma[0]];
        return result;
    }
    // An outline (points around the soma, thin) or a stack of cylinders (points along an
    // axis, thick): a sphere around the centroid as far out as the points reach on average.
    result.shape = SomaShape::Contour;
    const auto count = static_cast<double>(soma.size());
    for (const int32_t i : soma) {
        result.centre.x += m.position[i].x / count;
        result.centre.y += m.position[i].y / count;
        result.centre.z += m.position[i].z / count;
    }
    // Example: four points 5 from the centroid, each of radius 0.5, give a sphere of radius 5.5.
    for (const int32_t i : soma) {
        result.radius += (distance(m.position[i], result.centre) +
                          m.radius[i]) / count;
    }
    return result;
}

Morphology buildMorphology(const std::vector<SwcSample>& samples, const std::string& name) {
    if (samples.empty()) {
        throw SwcError(name, 0, "no samples");
    }
    const auto n = static_cast<int32_t>(samples.size());
    SampleIndex index(samples);
    for (int32_t i = 0; i < n; ++i) {
        int32_t first = -1;
        // Every number is inserted before any parent is resolved, so a parent may come later in
        // the file.
        if (!index.insert(samples[i].id, i, first)) {
            throw SwcError(name, samples[i].line,
                           "sample number " + std::to_string(samples[i].id) +
                               " again (first on line " + std::to_string(samples[first].line) +
                               ")");
        }
    }
    std::vector<int32_t> parent(n, -1);
    for (int32_t i = 0; i < n; ++i) {
        const SwcSample& sample = samples[i];
        // Any negative parent number marks a root.
        if (sample.parent < 0) {
            continue;
        }
        // A sample naming itself resolves to its own index and is later reported as its own
        // parent.
        parent[i] = index.find(sample.parent);
        if (parent[i] < 0) {
            throw SwcError(name, sample.line,
                           "parent " + std::to_string(sample.parent) + " of sample " + std::to_string(sample.id) +
                               " does not exist");
        }
    }
    const std::vector<int32_t> order = parentsFirstOrder(samples, parent, name);

    Morphology m;
    m.name = name;
    m.id.resize(n);
    m.type.resize(n);
    m.position.resize(n);
    m.radius.resize(n);
    m.parent.resize(n);
    m.line.resize(n);
    std::vector<int32_t> placeOf(n);
    // placeOf inverts order so old parent indices can be rewritten as new places.
    for (int32_t place = 0; place < n; ++place) {
        placeOf[order[place]] = place;
    }
    for (int32_t place = 0; place < n; ++place) {
        const int32_t from = order[place];
        const SwcSample& sample = samples[from];
        const int32_t p = place;
        m.id[p] = sample.id;
        m.type[p] = sample.type;
        m.position[p] = Point3{sample.x, sample.y, sample.z};
        m.radius[p] = sample.radius;
        m.line[p] = sample.line;
        const int32_t parentFrom = parent[from];
        m.parent[p] = parentFrom < 0 ? -1 : placeOf[parentFrom];
    }
    // Children are linked after reordering, so the lists index the new order.
    linkChildren(m.parent, m.childBegin, m.children);
    m.soma = describeSoma(m);
    return m;
}

Morphology readMorphology(const std::string& path) {
    const std::string bytes = readFileBytes(path);
    return buildMorphology(parseSwcSamples(bytes, path), path);
}

}  // namespace arborist
