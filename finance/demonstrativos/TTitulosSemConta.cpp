/*
 * Holds a company's rows of VIEW_TITULOS_SEM_CONTA in a query model and writes a chart-of-accounts
 * entry onto one of them. The constructor only prepares the query and its columns. Abrir binds the
 * company and reads the rows, and it must run before any row is used. Atribuir checks the row, the
 * entry and the edit right, then rewrites the payable or receivable title under a row lock and
 * reads the list again, so row indices change after each call that reaches the write.
 */
#include "finance/demonstrativos/TTitulosSemConta.h"

#include "core/TSistemaMensagens.h"
#include "core/TfrmUniversal.h"
#include "finance/pagar/TFrmIncluirCtaPagarLogica.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/RetryOnConflict.h"
#include "platform/db/TransactionGuard.h"

TTitulosSemConta::TTitulosSemConta(Connection& AConexao, int AEmpresa)
    : FConexao(AConexao), FEmpresa(AEmpresa), FTitulos(std::make_unique<QueryModel>(AConexao))
{
    FTitulos->setQuery(QStringLiteral(
        "SELECT TABELA, CODIGO, DOCUMENTO, VALOR, QUITADO, VALOR_PAGO, DATA_PAGTO, ID_PLANO_CONTA\n"
        "FROM VIEW_TITULOS_SEM_CONTA WHERE EMPRESA = :EMPRESA ORDER BY TABELA, CODIGO"));
    FTitulos->setKeyColumn(QStringLiteral("CODIGO"));
    FTitulos->setMoneyColumns({QStringLiteral("VALOR"), QStringLiteral("VALOR_PAGO")});
    const std::pair<const char*, const char*> titulos[] = {
        {"TABELA", "Título a"},  {"CODIGO", "Código"},         {"DOCUMENTO", "Documento"},
        {"VALOR", "Valor"},       {"QUITADO", "Quitado"},       {"VALOR_PAGO", "Valor Pago"},
        {"DATA_PAGTO", "Data Pag."}, {"ID_PLANO_CONTA", "Conta atual"}};
    for (const auto& [coluna, titulo] : titulos)
        FTitulos->setColumnTitle(QString::fromLatin1(coluna), QString::fromUtf8(titulo));
    FTitulos->setColumnFormat(QStringLiteral("DATA_PAGTO"), {QStringLiteral("dd/mm/yyyy"), {}, {}, false});
}

TTitulosSemConta::~TTitulosSemConta() = default;

void TTitulosSemConta::Abrir()
{
    FTitulos->param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
    FTitulos->refresh();
}

bool TTitulosSemConta::Atribuir(int ALinha, const QString& AConta)
{
    // This check covers the -1 that the dialog passes when no row is chosen.
    if (ALinha < 0 || ALinha >= FTitulos->rowCount()) {
        TSistemaMensagens::Informar(QStringLiteral("Selecione um título da lista."));
        return false;
    }
    if (!TFrmIncluirCtaPagarLogica::ContaAnalitica(FConexao, AConta)) {
        TSistemaMensagens::Informar(TFrmIncluirCtaPagarLogica::MensagemContaAnalitica);
        return false;
    }
    // TABELA is trimmed before the comparison, so a padded "PAGAR" still selects FIN_CTAPAGAR. Any
    // other label goes to FIN_CTARECEBER.
    const QString etiqueta = FTitulos->field(ALinha, QStringLiteral("TABELA")).asString().trimmed();
    // The table name is always one of these two literals, so it is spliced in with arg while every
    // value stays a bound parameter.
    const QString tabela = etiqueta == u"PAGAR" ? QStringLiteral("FIN_CTAPAGAR") : QStringLiteral("FIN_CTARECEBER");
    // Giving a title its entry edits the title: the right its own window asks, as it stands now.
    if (!TfrmUniversal::TemPermissaoCodigo(etiqueta == u"PAGAR" ? QStringLiteral("FrmContaPagar")
                                                                 : QStringLiteral("FrmContaReceber"),
                                           QStringLiteral("ALTERAR"))) {
        TSistemaMensagens::Erro(QStringLiteral("Você não tem permissão para alterar registros."));
        return false;
    }
    const int codigo = FTitulos->field(ALinha, QStringLiteral("CODIGO")).asInteger();
    const int conta = AConta.trimmed().toInt();
    bool gravado = false;
    (void)retryOnConflict(FConexao, [&] {
        TransactionGuard guarda(FConexao);
        // Under the title's lock: still on the list, so a title a settlement or another terminal
        // gave an entry meanwhile keeps it.
        Query trava(FConexao, QStringLiteral("SELECT CODIGO FROM %1 WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA WITH LOCK")
                                  .arg(tabela));
        trava.param(QStringLiteral("CODIGO")).setInteger(codigo);
        trava.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
        trava.open();
        Query lista(FConexao, QStringLiteral("SELECT 1 FROM VIEW_TITULOS_SEM_CONTA WHERE TABELA = :TABELA AND CODIGO = :CODIGO"));
        lista.param(QStringLiteral("TABELA")).setString(etiqueta);
        lista.param(QStringLiteral("CODIGO")).setInteger(codigo);
        lista.open();
        // If the title is gone from the company or has left the view meanwhile, nothing is written
        // and commit never runs.
        if (trava.eof() || lista.eof()) {
            gravado = false;
            return true;
        }
        // PLANO_CONTAS takes the chosen entry's CODIGO_PLANO in the same statement, so both
        // columns change together.
        Query q(FConexao, QStringLiteral("UPDATE %1 SET ID_PLANO_CONTA = :CONTA,\n"
                                         "  PLANO_CONTAS = (SELECT P.CODIGO_PLANO FROM PLANO_CONTAS_DETALHES P WHERE P.CODIGO = :CONTA)\n"
                                         "WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA")
                              .arg(tabela));
        q.param(QStringLiteral("CONTA")).setInteger(conta);
        q.param(QStringLiteral("CODIGO")).setInteger(codigo);
        q.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
        q.execute();
        // The commit comes before gravado is set, so gravado is true only after a commit that
        // returned.
        guarda.commit();
        gravado = true;
        return true;
    });
    // The list is read again on every path past the checks. An indexed row from before this call
    // may now point at another title.
    Abrir();
    if (!gravado)
        TSistemaMensagens::Informar(
            QStringLiteral("Este título já não está sem conta (outro terminal o mudou). A lista foi lida de novo."));
    return gravado;
}
