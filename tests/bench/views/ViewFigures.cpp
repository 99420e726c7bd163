#include "ViewFigures.h"

#include <QList>

#include <algorithm>

namespace quorvel::bench {

namespace view_figures {
std::vector<Figure>& registry() {
    static std::vector<Figure> figures;
    return figures;
}
} // namespace view_figures

FigureRegistration::FigureRegistration(const char* name, const char* unit,
                                       std::function<double(ViewBench&)> measure) {
    view_figures::registry().push_back(
        {QString::fromLatin1(name), QString::fromLatin1(unit), std::move(measure)});
}

std::vector<Figure> registeredFigures() {
    std::vector<Figure> figures = view_figures::registry();
    std::sort(figures.begin(), figures.end(),
              [](const Figure& a, const Figure& b) { return a.name < b.name; });
    return figures;
}

double medianOf(int runs, const std::function<double()>& sample) {
    QList<double> values;
    for (int i = 0; i < runs; ++i)
        values.append(sample());
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace quorvel::bench
