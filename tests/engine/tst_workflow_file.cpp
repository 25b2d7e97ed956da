// The shipped ComfyUI workflow: its exact bytes and when it is written.

#include "core/json.h"
#include "engine/workflow_file.h"
#include "json_printer.h"
#include "test_main.h"

#include <QFile>
#include <QFloat16> // QCOMPARE of JSON values weighs QTest's qfloat16 overload: it needs the type
#include <QTemporaryDir>
#include <QTest>

using namespace quilvo;

class TestWorkflowFile : public QObject {
    Q_OBJECT

private slots:
    void theFileAsShipped() {
        const QByteArray content = workflowFileContent();
        QCOMPARE(content.size(), 1212);
        QVERIFY(content.startsWith("{\n  \"16\": {\"class_type\": \"LoadWanVideoClipVision\""));
        QVERIFY(content.endsWith("\"format\": \"video/h264-mp4\"}}\n}\n"));
        for (char c : content)
            QVERIFY(static_cast<unsigned char>(c) < 0x80); // plain ASCII
        QVERIFY(!content.contains('\r'));
        // Ten nodes, in order, linked as the sampler expects.
        const auto json = parseJson(content);
        QVERIFY(json && json->is_object());
        QStringList ids;
        for (const auto& [id, node] : json->items())
            ids << QString::fromStdString(id);
        QCOMPARE(ids, (QStringList{"16", "37", "38", "39", "40", "41", "50", "51", "52", "53"}));
        QCOMPARE(json->at("51").at("inputs").at("embeds"), Json::array({"50", 0}));
        QVERIFY(content.contains("\"strength\": 1.0") && content.contains("\"cfg\": 1.0"));
    }

    void writtenOnlyWhenAbsent() {
        QTemporaryDir dir;
        const QString comfy = dir.filePath(QStringLiteral("engine root/ComfyUI"));
        writeWorkflowFileIfAbsent(comfy);
        QFile written(workflowFilePath(comfy));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), workflowFileContent());
        written.close();

        // A workflow the user changed stays as it is.
        QVERIFY(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
        written.write("{\"mine\": true}\n");
        written.close();
        writeWorkflowFileIfAbsent(comfy);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("{\"mine\": true}\n"));
    }

    // An embedded workflow that could not be read fails the step and writes no empty file.
    void nothingToWriteFails() {
        QTemporaryDir dir;
        const QString comfy = dir.filePath(QStringLiteral("ComfyUI"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, writeWorkflowFileIfAbsent(comfy, QByteArray()));
        QVERIFY(!QFile::exists(workflowFilePath(comfy)));
    }
};

QUILVO_TEST_GUILESS_MAIN(TestWorkflowFile)
#include "tst_workflow_file.moc"
