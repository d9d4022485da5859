/*
 * Writes a report's data sheet to an XLSX file through libxlsxwriter. Planilha owns the workbook
 * and caches one cell format per number format and weight. escrever places one typed cell.
 * ExportReportSpreadsheet writes the heading lines, the bold captions, the detail rows and the
 * summary lines from top to bottom. The file is built under a ".parcial" name and renamed over the
 * target only after closing succeeded.
 */
#include "platform/print/ReportSpreadsheet.h"

#include <algorithm>
#include <cstdint>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QTime>

#include <xlsxwriter.h>

#include "platform/money/Errors.h"
#include "platform/money/TDateTime.h"
#include "platform/print/ReportDocument.h"
#include "platform/print/ReportFormat.h"

namespace {

// Layout units (pixels at 96 dpi) to the spreadsheet's column width in characters.
constexpr double PixelsPorCaractere = 7.0;

// Drops the characters a sheet name may not hold, trims, cuts to 31 characters and strips leading
// and trailing apostrophes. For example, "Vendas 1/2" becomes "Vendas 12", and a name left empty
// becomes "Relatório".
QString nomePlanilha(const QString& titulo)
{
    QString nome;
    for (const QChar c : titulo)
        if (!QStringLiteral("[]:*?/\\").contains(c))
            nome += c;
    nome = nome.trimmed().left(31);
    while (nome.startsWith(QLatin1Char('\'')))
        nome.remove(0, 1);
    while (nome.endsWith(QLatin1Char('\'')))
        nome.chop(1);
    return nome.isEmpty() ? QStringLiteral("Relatório") : nome;
}

class Planilha
{
public:
    // A null result from workbook_new becomes an InputOutputError, so the other members work on a
    // live workbook until fechar.
    explicit Planilha(const QString& arquivo) : FLivro(workbook_new(QFile::encodeName(arquivo).constData()))
    {
        if (!FLivro)
            throw InputOutputError(QStringLiteral("Não foi possível criar a planilha %1.").arg(arquivo));
    }
    // Closes only a workbook that fechar has not already closed, and discards the result. This is
    // the path taken when an exception leaves the export early.
    ~Planilha()
    {
        if (FLivro)
            workbook_close(FLivro);
    }
    Planilha(const Planilha&) = delete;
    Planilha& operator=(const Planilha&) = delete;

    lxw_worksheet* folha(const QString& nome)
    {
        return workbook_add_worksheet(FLivro, nome.toUtf8().constData());
    }

    // One format per number format and weight.
    lxw_format* formato(const QString& numero, bool negrito)
    {
        // The key joins the number format and the weight, for example "0.00|b", so cells that look
        // alike share one format object.
        const QString chave = numero + (negrito ? QStringLiteral("|b") : QStringLiteral("|-"));
        auto it = FFormatos.find(chave);
        if (it != FFormatos.end())
            return it.value();
        lxw_format* f = workbook_add_format(FLivro);
        if (!numero.isEmpty())
            format_set_num_format(f, numero.toUtf8().constData());
        if (negrito)
            format_set_bold(f);
        FFormatos.insert(chave, f);
        return f;
    }

    [[nodiscard]] lxw_error fechar()
    {
        // FLivro is cleared before closing so that the destructor will not close the workbook a
        // second time.
        lxw_workbook* livro = FLivro;
        FLivro = nullptr;
        return workbook_close(livro);
    }

private:
    lxw_workbook* FLivro;
    QHash<QString, lxw_format*> FFormatos;
};

void escrever(Planilha& planilha, lxw_worksheet* folha, int linha, int coluna, const ReportSheetCell& celula)
{
    const QVariant& v = celula.value;
    // Empty and NULL values leave the cell blank instead of writing an empty string.
    if (!v.isValid() || v.isNull())
        return;
    const auto linhaX = static_cast<lxw_row_t>(linha);
    const auto colunaX = static_cast<lxw_col_t>(coluna);
    if (IsReportNumber(v)) {
        // The amount's decimal value, converted once for the file format.
        const auto valor = ReportValueToCurrency(v);
        const double numero = valor ? valor->toDouble() : v.toDouble();
        worksheet_write_number(folha, linhaX, colunaX, numero,
                               planilha.formato(SpreadsheetNumberFormat(celula.mask), celula.bold));
        return;
    }
    const int tipo = v.typeId();
    if (tipo == QMetaType::QDate || tipo == QMetaType::QDateTime || tipo == qMetaTypeId<TDateTime>()) {
        // A QDate, a QDateTime and a TDateTime all become one QDateTime, and a plain date takes
        // midnight.
        const QDateTime momento = tipo == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0))
                                  : tipo == QMetaType::QDateTime ? v.toDateTime()
                                                                 : v.value<TDateTime>().toDateTime();
        if (!momento.isValid())
            return;
        // A plain date, or any moment at exactly 00:00:00, gets the date-only format. Only whole
        // seconds reach the cell, so milliseconds are dropped.
        const bool soData = tipo == QMetaType::QDate || momento.time() == QTime(0, 0);
        lxw_datetime dt{momento.date().year(), static_cast<std::uint8_t>(momento.date().month()),
                        static_cast<std::uint8_t>(momento.date().day()),
                        static_cast<std::uint8_t>(momento.time().hour()),
                        static_cast<std::uint8_t>(momento.time().minute()),
                        static_cast<double>(momento.time().second())};
        worksheet_write_datetime(folha, linhaX, colunaX, &dt,
                                 planilha.formato(soData ? QStringLiteral("dd/mm/yyyy")
                                                         : QStringLiteral("dd/mm/yyyy hh:mm:ss"),
                                                  celula.bold));
        return;
    }
    // Any other type is written as its masked text, and an empty text leaves the cell blank.
    const QString texto = FormatReportValue(v, celula.mask);
    if (!texto.isEmpty())
        worksheet_write_string(folha, linhaX, colunaX, texto.toUtf8().constData(),
                               planilha.formato(QString(), celula.bold));
}

} // namespace

void ExportReportSpreadsheet(const ReportDocument& documento, const QString& arquivo)
{
    const ReportDataSheet& dados = documento.dataSheet();
    // Building under a side name leaves an existing file intact until the new one is complete. A
    // leftover partial file from an earlier run is removed first.
    const QString parcial = arquivo + QStringLiteral(".parcial");
    QFile::remove(parcial);
    {
        Planilha planilha(parcial);
        lxw_worksheet* folha = planilha.folha(nomePlanilha(documento.title()));
        int linha = 0;
        for (const auto& linhaTitulo : dados.heading) {
            for (int c = 0; c < linhaTitulo.size(); ++c)
                escrever(planilha, folha, linha, c, linhaTitulo.at(c));
            ++linha;
        }
        if (!dados.heading.isEmpty())
            ++linha;
        for (int c = 0; c < dados.columns.size(); ++c) {
            const ReportSheetColumn& coluna = dados.columns.at(c);
            // Converts layout pixels to characters with a floor of 8. For example, 140 px gives
            // 20, and 40 px gives 5.7, which is raised to 8.
            worksheet_set_column(folha, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                 std::max(8.0, coluna.width / PixelsPorCaractere), nullptr);
            escrever(planilha, folha, linha, c, ReportSheetCell{coluna.caption, QString(), true});
        }
        if (!dados.columns.isEmpty())
            ++linha;
        for (const auto& linhaDados : dados.rows) {
            for (int c = 0; c < linhaDados.size(); ++c)
                escrever(planilha, folha, linha, c, linhaDados.at(c));
            ++linha;
        }
        if (!dados.summary.isEmpty())
            ++linha;
        for (const auto& linhaResumo : dados.summary) {
            for (int c = 0; c < linhaResumo.size(); ++c)
                escrever(planilha, folha, linha, c, linhaResumo.at(c));
            ++linha;
        }
        // The file is written when the workbook closes, so this is the error that counts. The
        // partial file is deleted before raising.
        if (const lxw_error erro = planilha.fechar(); erro != LXW_NO_ERROR) {
            QFile::remove(parcial);
            throw InputOutputError(QStringLiteral("Não foi possível gravar a planilha %1: %2")
                                       .arg(arquivo, QString::fromUtf8(lxw_strerror(erro))));
        }
    }
    // The target is removed first because QFile::rename does not overwrite an existing file.
    QFile::remove(arquivo);
    if (!QFile::rename(parcial, arquivo)) {
        QFile::remove(parcial);
        throw InputOutputError(QStringLiteral("Não foi possível gravar a planilha %1.").arg(arquivo));
    }
}
