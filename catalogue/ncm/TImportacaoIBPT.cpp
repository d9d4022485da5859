/*
 * Runs the IBPT import. Executar checks the file name, marks the run as active, calls Importar,
 * and turns any std::exception into a message box and an "ERRO GERAL" line. Importar starts a
 * transaction and reads the whole file with TLeitorIBPT. It then reports the file's labels,
 * deletes CAD_IBPT, writes the sentinel row and the accepted items, and commits. The error, header
 * and progress handlers set on the object are all called synchronously from inside Importar.
 */
#include "catalogue/ncm/TImportacaoIBPT.h"

#include <exception>

#include <QFileInfo>
#include <QSet>

#include "core/TClassificacaoErro.h"
#include "catalogue/ncm/TLeitorIBPT.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/money/Errors.h"
#include "platform/ui/MessagePresenter.h"

namespace {

void Mensagem(const QString& ATexto)
{
    // Every message from the import is an information box with no title and only an OK button.
    MessagePresenter::current().showStandardBox(StandardBox::Information, QString(), ATexto, StandardButtons::Ok);
}

const QString SqlInserir = QStringLiteral(
    "INSERT INTO CAD_IBPT (ID, DESCRICAO, EXTIPI, TIPO, ALIQ_NACIONAL, ALIQ_IMPORTADO, ALIQ_ESTADUAL, "
    "ALIQ_MUNICIPAL, VIGENCIAINICIO, VIGENCIAFIM, CHAVE, VERSAO, FONTE) VALUES (:ID, :DESCRICAO, :EXTIPI, "
    ":TIPO, :ALIQ_NACIONAL, :ALIQ_IMPORTADO, :ALIQ_ESTADUAL, :ALIQ_MUNICIPAL, :VIGENCIAINICIO, :VIGENCIAFIM, "
    ":CHAVE, :VERSAO, :FONTE)");

} // namespace

// The checks run in a fixed order, and the first one that fails decides the message. A name of
// spaces gives "Selecione um arquivo!", and a folder called "x.csv" fails the isFile test before
// its extension is looked at.
QString TImportacaoIBPT::VerificarArquivo(const QString& AArquivo)
{
    if (AArquivo.trimmed().isEmpty())
        return QStringLiteral("Selecione um arquivo!");
    const QFileInfo info(AArquivo);
    if (!info.isFile())
        return QStringLiteral("Arquivo não encontrado!");
    // The name is upper-cased before the comparison, so "tabela.csv" and "tabela.Csv" both pass.
    if (!AArquivo.toUpper().endsWith(QStringLiteral(".CSV")))
        return QStringLiteral("Arquivo deve ser .CSV!");
    return {};
}

bool TImportacaoIBPT::Executar(const QString& AArquivo)
{
    // A call during a run is possible because the window processes events on progress. Such a call
    // returns false with no message.
    if (FExecutando)
        return false;
    const QString problema = VerificarArquivo(AArquivo);
    if (!problema.isEmpty()) {
        Mensagem(problema);
        return false;
    }
    // The flag is set only after the file check, so a refused name never counts as a run.
    FExecutando = true;
    bool sucesso = false;
    try {
        // Importar can throw from the reader, from the queries, or with the PlatformError for a
        // file with no valid item. In each of these cases sucesso stays false.
        sucesso = Importar(AArquivo);
    } catch (const std::exception& e) {
        const QString texto = TClassificacaoErro::Mensagem(e);
        Mensagem(QStringLiteral("Erro na importação: ") + texto);
        if (FOnErro)
            FOnErro(QStringLiteral("ERRO GERAL: ") + texto);
    }
    // The flag is cleared on both paths, because the catch above consumes the exception.
    FExecutando = false;
    return sucesso;
}

bool TImportacaoIBPT::Importar(const QString& AArquivo)
{
    // The transaction starts before the file is read, so the reader's failure path below can roll
    // it back explicitly.
    Transaction transacao(FConexao);
    transacao.start();

    TLeitorIBPT leitor;
    leitor.SetArquivo(AArquivo);
    // The reader's line number is ignored, since its text already says "Linha N".
    leitor.SetOnErroImportacao([this](int, const QString& AErro) {
        if (FOnErro) {
            FOnErro(AErro);
            // Each rejected line is followed by an empty line on the error page.
            FOnErro(QString());
        }
    });
    if (!leitor.Abrir()) {
        // Nothing written; the reason stays visible on the error page.
        transacao.rollback();
        if (FOnErro)
            FOnErro(QStringLiteral("ERRO GERAL: ") + leitor.Erro());
        return false;
    }
    // The labels are reported before the item check, so the window shows the version and validity
    // even of a file that is then refused.
    if (FOnCabecalho)
        FOnCabecalho(leitor.Versao(), QStringLiteral("%1 a %2").arg(leitor.VigenciaInicio(), leitor.VigenciaFim()),
                     leitor.Chave(), leitor.Fonte());
    // This is thrown before the DELETE, so CAD_IBPT keeps its rows. Executar shows the text after
    // "Erro na importação: ".
    if (leitor.Itens().isEmpty())
        throw PlatformError(QStringLiteral("o arquivo não tem nenhum item válido; a tabela atual foi mantida."));

    // The delete and all inserts use the same transaction; nothing is committed until the loop has
    // finished.
    Query apagar(FConexao, QStringLiteral("DELETE FROM CAD_IBPT"));
    apagar.setTransaction(&transacao);
    apagar.execute();

    Query inserir(FConexao, SqlInserir);
    inserir.setTransaction(&transacao);
    const auto gravar = [&](const QString& AId, const QString& ADescricao, const QString& AEx, int ATipo,
                            Currency ANacional, Currency AImportado, Currency AEstadual, Currency AMunicipal) {
        inserir.param(QStringLiteral("ID")).setString(AId);
        // Only the description is cut, to 255 characters; the other texts are written whole.
        inserir.param(QStringLiteral("DESCRICAO")).setString(ADescricao.left(255));
        inserir.param(QStringLiteral("EXTIPI")).setString(AEx);
        inserir.param(QStringLiteral("TIPO")).setInteger(ATipo);
        inserir.param(QStringLiteral("ALIQ_NACIONAL")).setCurrency(ANacional);
        inserir.param(QStringLiteral("ALIQ_IMPORTADO")).setCurrency(AImportado);
        inserir.param(QStringLiteral("ALIQ_ESTADUAL")).setCurrency(AEstadual);
        inserir.param(QStringLiteral("ALIQ_MUNICIPAL")).setCurrency(AMunicipal);
        // The file-level labels, taken from its first accepted item, are repeated on every row.
        inserir.param(QStringLiteral("VIGENCIAINICIO")).setString(leitor.VigenciaInicio());
        inserir.param(QStringLiteral("VIGENCIAFIM")).setString(leitor.VigenciaFim());
        inserir.param(QStringLiteral("CHAVE")).setString(leitor.Chave());
        inserir.param(QStringLiteral("VERSAO")).setString(leitor.Versao());
        inserir.param(QStringLiteral("FONTE")).setString(leitor.Fonte());
        inserir.execute();
    };

    int quantidade = 0;
    // The sentinel always comes first, so the count starts at 1. For example, three valid items
    // with distinct keys give Quantidade() 4.
    gravar(QStringLiteral("00000000"), QStringLiteral("DIVERSOS"), QString(), 0, Currency(), Currency(), Currency(),
           Currency());
    ++quantidade;
    // The table was emptied above in this transaction: the keys written so far are exactly what
    // it holds, so the first item of a code and exception wins without asking the database each
    // time. An NCM with IPI exceptions has a row for each (the products of an exception are taxed
    // at its rates) beside its row without one.
    const auto chave = [](const QString& ACodigo, const QString& AEx) { return ACodigo + QLatin1Char('|') + AEx; };
    // The set starts with the sentinel's key, so a file item with code "00000000" and no exception
    // is skipped. Keys look like "22030000|" and "22030000|01"; both are kept, and a second
    // "22030000|01" is dropped.
    QSet<QString> gravados{chave(QStringLiteral("00000000"), QString())};
    int lidos = 0;
    for (const TItemIBPT& item : leitor.Itens()) {
        // Every item read counts, skipped ones included. A 250-item file reports 100 and 200 only.
        if (++lidos % 100 == 0 && FOnProgresso)
            FOnProgresso(lidos);
        // Items whose code is not exactly 8 characters are skipped without a line on the error
        // page.
        if (item.Codigo.size() != 8 || gravados.contains(chave(item.Codigo, item.Ex)))
            continue;
        gravar(item.Codigo, item.Descricao, item.Ex, item.Tipo, item.NacionalFederal, item.ImportadosFederal,
               item.Estadual, item.Municipal);
        gravados.insert(chave(item.Codigo, item.Ex));
        ++quantidade;
    }
    transacao.commit();
    // The count changes only after the commit, so a failed run leaves the previous value in place.
    FQuantidade = quantidade;
    Mensagem(QStringLiteral("Importação realizada com sucesso!"));
    return true;
}
