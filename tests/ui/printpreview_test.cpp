// The preview of the print framework opens offscreen and draws the report's pages.

#include "host/print/report.h"
#include "host/ui/printdialogs.h"
#include "uiapp.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace arv;

TEST(PrintPreview, OpensAndDrawsEveryPage) {
    test::uiApp();
    Report r(ReportLayout::fromJson(
        R"({"main": {"dataset": "d", "detail": {"height": 100, "elements": [
              {"type": "field", "x": 0, "y": 0, "w": 50, "h": 5, "field": "N"}]}}})",
        QStringLiteral("anteprima")));
    QList<QVariantMap> rows;
    for (int i = 0; i < 5; ++i)
        rows << QVariantMap{{QStringLiteral("N"), i}};
    r.setSource(QStringLiteral("d"), std::make_shared<RowsSource>(rows));
    const RenderedReport rendered = r.render();
    ASSERT_EQ(rendered.pageCount(), 3); // two 100 mm bands to an A4 page

    AnteprimaStampa preview(rendered);
    preview.show();
    QCoreApplication::processEvents();
    EXPECT_GE(preview.pagesPainted(), rendered.pageCount());
    preview.close();

    // Through the framework, as the desktop installs it: built and closed offscreen.
    installPrintDialogs(nullptr, true);
    EXPECT_NO_THROW(stampaRendered(rendered, PrintTarget::preview()));
    setPreviewHandler(nullptr);
    setPrintChoosers(nullptr, nullptr);
}
