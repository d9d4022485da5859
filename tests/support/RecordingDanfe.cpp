/*
 * Implements every print entry point by recording the call through registrar. The PDF variants
 * also produce a hand-built one-page PDF. File variants write it into the folder and set
 * ArquivoPDF to its path; stream variants put the same bytes in the caller's buffer. DANFE PDFs
 * carry the document key in their name and text, while event and voiding PDFs use fixed names and
 * text.
 */
#include "tests/support/RecordingDanfe.h"

#include <QDir>
#include <QFile>

#include "nfe/model/TNFe.h"
#include "nfe/model/util/DigitosDFe.h"

RecordingDanfe::RecordingDanfe(const QString& pastaPDF, QObject* parent)
    : TFisDFeDANFeReport(parent), FPasta(pastaPDF)
{
}

QByteArray RecordingDanfe::pdf(const QString& texto)
{
    // Content stream: Helvetica 12 point, drawn at (50, 750) points. The text goes in raw through
    // toLatin1 inside a PDF literal string, hence the ASCII rule in the header.
    const QByteArray conteudo = "BT /F1 12 Tf 50 750 Td (" + texto.toLatin1() + ") Tj ET";
    // Five objects, numbered 1 to 5 in list order: catalog, page tree, one 595 × 842 point page,
    // its content stream, and the font. The "n 0 R" references depend on that order.
    const QList<QByteArray> objetos = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(conteudo.size()) + " >>\nstream\n" + conteudo + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray saida = "%PDF-1.4\n";
    QList<qsizetype> posicoes;
    for (qsizetype i = 0; i < objetos.size(); ++i) {
        // Each object's byte offset is taken before it is appended, for the cross-reference table.
        posicoes.append(saida.size());
        saida += QByteArray::number(i + 1) + " 0 obj\n" + objetos[i] + "\nendobj\n";
    }
    const qsizetype xref = saida.size();
    // The count is the objects plus the free object 0: with five objects the line reads "0 6".
    saida += "xref\n0 " + QByteArray::number(objetos.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype p : posicoes)
        saida += QByteArray::number(p).rightJustified(10, '0') + " 00000 n \n";
    // startxref points at the "xref" keyword, whose offset was taken before the table was
    // appended.
    saida += "trailer\n<< /Size " + QByteArray::number(objetos.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
             + QByteArray::number(xref) + "\n%%EOF\n";
    return saida;
}

QString RecordingDanfe::registrar(const QString& operacao, const TNFe* NFe)
{
    // The key is the digits of infNFe.ID; with no document it is empty, which means the whole
    // collection.
    const QString chave = NFe == nullptr ? QString() : DigitosDFe::SomenteDigitos(NFe->infNFe.ID);
    // The individual-print index is taken at call time, so later changes to it do not alter
    // earlier records.
    FChamadas.append({operacao, chave, IndiceImpressaoIndividual()});
    return chave;
}

void RecordingDanfe::gravarPDF(const QString& nomeArquivo, const QString& texto)
{
    // Creates the folder on each call if absent, so the test need not make it first.
    QDir().mkpath(FPasta);
    const QString caminho = FPasta + u'/' + nomeArquivo;
    QFile f(caminho);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(pdf(texto));
    setArquivoPDF(caminho);
}

void RecordingDanfe::ImprimirDANFE(const TNFe* NFe)
{
    registrar(QStringLiteral("ImprimirDANFE"), NFe);
}

void RecordingDanfe::ImprimirDANFECancelado(const TNFe* NFe)
{
    registrar(QStringLiteral("ImprimirDANFECancelado"), NFe);
}

void RecordingDanfe::ImprimirDANFEResumido(const TNFe* NFe)
{
    registrar(QStringLiteral("ImprimirDANFEResumido"), NFe);
}

void RecordingDanfe::ImprimirDANFEPDF(const TNFe* NFe)
{
    const QString chave = registrar(QStringLiteral("ImprimirDANFEPDF"), NFe);
    // With no document the file is "lote-nfe.pdf" and the text is "DANFE " followed by an empty
    // key.
    gravarPDF((chave.isEmpty() ? QStringLiteral("lote") : chave) + QStringLiteral("-nfe.pdf"),
              QStringLiteral("DANFE ") + chave);
}

void RecordingDanfe::ImprimirDANFEPDF(QByteArray& Stream, const TNFe* NFe)
{
    // registrar returns the key, so the stream's text matches the file variant's text.
    Stream = pdf(QStringLiteral("DANFE ") + registrar(QStringLiteral("ImprimirDANFEPDF(stream)"), NFe));
}

void RecordingDanfe::ImprimirDANFEResumidoPDF(const TNFe* NFe)
{
    const QString chave = registrar(QStringLiteral("ImprimirDANFEResumidoPDF"), NFe);
    gravarPDF((chave.isEmpty() ? QStringLiteral("lote") : chave) + QStringLiteral("-nfe.pdf"),
              QStringLiteral("DANFE ") + chave);
}

void RecordingDanfe::ImprimirDANFEResumidoPDF(QByteArray& Stream, const TNFe* NFe)
{
    Stream = pdf(QStringLiteral("DANFE ") + registrar(QStringLiteral("ImprimirDANFEResumidoPDF(stream)"), NFe));
}

void RecordingDanfe::ImprimirEVENTO(const TNFe* NFe)
{
    registrar(QStringLiteral("ImprimirEVENTO"), NFe);
}

void RecordingDanfe::ImprimirEVENTOPDF(const TNFe* NFe)
{
    registrar(QStringLiteral("ImprimirEVENTOPDF"), NFe);
    // Fixed file name whatever the document, so each call overwrites the previous event PDF.
    gravarPDF(QStringLiteral("evento.pdf"), QStringLiteral("EVENTO"));
}

void RecordingDanfe::ImprimirEVENTOPDF(QByteArray& Stream, const TNFe* NFe)
{
    registrar(QStringLiteral("ImprimirEVENTOPDF(stream)"), NFe);
    Stream = pdf(QStringLiteral("EVENTO"));
}

void RecordingDanfe::ImprimirINUTILIZACAO(const TNFe* NFe)
{
    registrar(QStringLiteral("ImprimirINUTILIZACAO"), NFe);
}

void RecordingDanfe::ImprimirINUTILIZACAOPDF(const TNFe* NFe)
{
    registrar(QStringLiteral("ImprimirINUTILIZACAOPDF"), NFe);
    gravarPDF(QStringLiteral("inutilizacao.pdf"), QStringLiteral("INUTILIZACAO"));
}

void RecordingDanfe::ImprimirINUTILIZACAOPDF(QByteArray& Stream, const TNFe* NFe)
{
    registrar(QStringLiteral("ImprimirINUTILIZACAOPDF(stream)"), NFe);
    Stream = pdf(QStringLiteral("INUTILIZACAO"));
}
