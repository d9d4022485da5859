/*
 * Fills CAD_NCM from the imported IBPT table. Executar refuses to start while a run is under way
 * or while IBPT has no codes, shows the wait box, runs Criar and reports the outcome in a message
 * box. Criar walks every IBPT code inside one transaction and inserts a CAD_NCM row for each code
 * not yet there, advancing the wait box on every row and calling the progress callback. Exceptions
 * from Criar are turned into the error message, so Executar returns false instead of propagating
 * them.
 */
#include "catalogue/ncm/TCriacaoNCM.h"

#include <exception>

#include "core/TClassificacaoErro.h"
#include "core/TSessaoUsuario.h"
#include "core/TSistemaMensagens.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/money/Errors.h"
#include "platform/ui/MessagePresenter.h"

namespace {

void Informacao(const QString& ATitulo, const QString& ATexto)
{
    MessagePresenter::current().showStandardBox(StandardBox::Information, ATitulo, ATexto, StandardButtons::Ok);
}

} // namespace

bool TCriacaoNCM::Executar()
{
    // A call arriving while a run is active, such as from events processed in the progress
    // callback, returns false without any message.
    if (FExecutando)
        return false;
    // The '00000000' ID is excluded here and in both of Criar's queries, so the count checked
    // matches the rows Criar will read.
    Query contar(FConexao, QStringLiteral("SELECT COUNT(*) AS TOTAL FROM CAD_IBPT WHERE ID <> '00000000'"));
    contar.open();
    if (contar.field(QStringLiteral("TOTAL")).asInteger() < 1) {
        contar.close();
        // With no session user the title is just "Atenção ".
        const QString nome = SessaoUsuario ? SessaoUsuario->NomeUsuario() : QString();
        Informacao(QStringLiteral("Atenção ") + nome,
                   QStringLiteral("Primeiro importe a tabela IBPT\rPara poder atualizar os NCM"));
        return false;
    }
    contar.close();

    FExecutando = true;
    bool sucesso = false;
    // The wait box opens before Criar and is closed after it whether it succeeded or failed, so
    // the outcome message never sits under it.
    TSistemaMensagens::MsgEsperar(QStringLiteral("Processo em andamento..."),
                                  QStringLiteral("Cadastrando NCM, aguarde finalizar"), true);
    QString erro;
    try {
        Criar();
        sucesso = true;
    } catch (const std::exception& e) {
        // FProcessados and FCriados keep the previous run's values on failure, since Criar stores
        // them only after committing.
        erro = TClassificacaoErro::Mensagem(e);
    }
    TSistemaMensagens::MsgEsperar(QString(), QString(), false);
    FExecutando = false;
    if (sucesso)
        Informacao(QStringLiteral("Sucesso"),
                   QStringLiteral("Processo concluído com sucesso!\rTotal de registros processados: %1")
                       .arg(FProcessados));
    else
        Informacao(QStringLiteral("Erro"), QStringLiteral("Erro durante o processo: ") + erro);
    return sucesso;
}

void TCriacaoNCM::Criar()
{
    Transaction transacao(FConexao);
    transacao.start();
    // A code with IPI exceptions has several rows: the one without exception (first) names it.
    Query ibpt(FConexao,
               QStringLiteral("SELECT ID, DESCRICAO FROM CAD_IBPT WHERE ID <> '00000000' ORDER BY ID, EXTIPI"));
    // All three queries share the transaction, so the existence check sees rows inserted earlier
    // in this run; a code repeated with several EXTIPI rows is inserted once, with the description
    // of its first row in EXTIPI order.
    ibpt.setTransaction(&transacao);
    Query existe(FConexao, QStringLiteral("SELECT 1 FROM CAD_NCM WHERE CODIGO = :NCM"));
    existe.setTransaction(&transacao);
    Query inserir(FConexao, QStringLiteral("INSERT INTO CAD_NCM (CODIGO, DESCRICAO, ATIVO, INDESCALA) "
                                           "VALUES (:CODIGO, :DESCRICAO, 'SIM', 'NAO')"));
    inserir.setTransaction(&transacao);

    // The total is counted separately only to size the progress: with 10,000 rows the wait box
    // goes 1/10000, 2/10000 and so on.
    Query total(FConexao, QStringLiteral("SELECT COUNT(*) FROM CAD_IBPT WHERE ID <> '00000000'"));
    total.setTransaction(&transacao);
    total.open();
    const int maximo = total.field(0).asInteger();
    total.close();

    MessagePresenter& tela = MessagePresenter::current();
    int processados = 0;
    int criados = 0;
    for (ibpt.open(); !ibpt.eof(); ibpt.next()) {
        const QString codigo = ibpt.field(QStringLiteral("ID")).asString();
        existe.param(QStringLiteral("NCM")).setString(codigo);
        existe.open();
        const bool haLinha = !existe.isEmpty();
        existe.close();
        if (!haLinha) {
            inserir.param(QStringLiteral("CODIGO")).setString(codigo);
            inserir.param(QStringLiteral("DESCRICAO")).setString(ibpt.field(QStringLiteral("DESCRICAO")).asString());
            inserir.execute();
            ++criados;
        }
        ++processados;
        tela.setWaitProgress(processados, maximo);
        // With 120 rows the callback fires at 50 and 100 only, while the wait box still advances
        // on every row.
        if (processados % 50 == 0 && FOnProgresso)
            FOnProgresso(processados);
    }
    ibpt.close();
    transacao.commit();
    // Stored after the commit, so these counters only ever describe a run whose rows were
    // committed.
    FProcessados = processados;
    FCriados = criados;
}
