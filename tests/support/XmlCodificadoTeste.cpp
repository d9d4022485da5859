/*
 * Builds a small XML document whose declared encoding, actual byte encoding and optional leading
 * mark are chosen separately. The UTF-7 case is assembled directly in ASCII, while every other
 * encoding is produced by passing the UTF-8 text through the external iconv tool.
 */
#include "tests/support/XmlCodificadoTeste.h"

#include <gtest/gtest.h>

#include "tests/support/ExternalTool.h"

QByteArray XmlCodificadoTeste(const QByteArray& ADeclarada, const QString& AEmBytes, const QByteArray& ARaiz,
                              int AAtributos, const QByteArray& AMarca)
{
    const bool utf7 = AEmBytes == u"UTF-7";
    const QByteArray aspas = utf7 ? QByteArray("+ACI-") : QByteArray("\"");
    QByteArray corpo = "<" + ARaiz;
    corpo.reserve(AAtributos * 16);
    for (int i = 0; i < AAtributos; ++i)
        corpo += " a" + QByteArray::number(i) + '=' + aspas + '1' + aspas;
    // The element's text is é: written as a UTF-7 sequence in the first case and as its two UTF-8
    // bytes otherwise.
    corpo += utf7 ? QByteArray(">+AOk-</") : QByteArray(">\xC3\xA9</");
    corpo += ARaiz + '>';
    const QByteArray declaracao = "<?xml version=\"1.0\" encoding=\"" + ADeclarada + "\"?>";
    if (utf7)
        return AMarca + declaracao + corpo;
    const ToolResult convertido = runTool(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                                                  QStringLiteral("-t"), AEmBytes},
                                          declaracao + corpo);
    EXPECT_TRUE(convertido.ok()) << convertido.errors.constData();
    return AMarca + convertido.output;
}
