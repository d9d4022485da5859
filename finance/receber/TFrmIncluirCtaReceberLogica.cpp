/*
 * Holds one receivable's fields as texts and dates, filled by Novo or Editar and written by
 * Salvar. Editar reads the row by company and code and refuses a title that TTravaTitulo reports
 * as closed. Salvar checks the amount and the chart account, then gravar writes the row inside one
 * transaction. An edit first locks the title, lets TTravaTitulo settle the amount, and updates
 * only while the row still meets the open condition, so a title settled or locked in the meantime
 * is reported instead of overwritten. FCodigo 0 marks an insert.
 */
#include "finance/receber/TFrmIncluirCtaReceberLogica.h"
#include "finance/pagar/TFrmIncluirCtaPagarLogica.h"

#include "core/TSistemaMensagens.h"
#include "finance/baixa/TBaixaTitulo.h"
#include "finance/baixa/TCamposTitulo.h"
#include "finance/baixa/TTravaTitulo.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Clock.h"
#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

TFrmIncluirCtaReceberLogica::TFrmIncluirCtaReceberLogica(Connection& AConexao, int AEmpresa)
    : FConexao(AConexao), FEmpresa(AEmpresa)
{
}

const std::vector<std::pair<QString, QString>>& TFrmIncluirCtaReceberLogica::StatusProtesto()
{
    // Built once on the first call and shared afterwards. Stored values carry no accents; captions
    // do. The first entry is the default both for a new title and for an unknown stored value.
    static const std::vector<std::pair<QString, QString>> status = {
        {QStringLiteral("NAO"), QStringLiteral("NÃO")},
        {QStringLiteral("SERASA"), QStringLiteral("SERASA")},
        {QStringLiteral("SPC"), QStringLiteral("SPC")},
        {QStringLiteral("CARTORIO"), QStringLiteral("CARTÓRIO")},
        {QStringLiteral("OUTROS"), QStringLiteral("OUTROS")}};
    return status;
}

void TFrmIncluirCtaReceberLogica::Novo(int ACliente)
{
    // FCodigo 0 makes Inserindo true, so gravar inserts a new row.
    FCodigo = 0;
    FDaVenda = false;
    DATA = Clock::today();
    // Due 30 calendar days after today.
    VENCIMENTO = DATA.addDays(30);
    QUITADO = QStringLiteral("NAO");
    PROTESTOSTATUS = QStringLiteral("NAO");
    EMPRESA = FEmpresa;
    ESPECIE = QStringLiteral("CREDITOLOJA");
    // A code of zero or less leaves the customer empty, for the user to pick with F8.
    CLIENTE = ACliente > 0 ? QString::number(ACliente) : QString();
    // Every other text is cleared, so a reused object carries nothing over from the title before.
    for (QString* campo : {&VENDEDOR, &ID_PLANO_CONTA, &NOTAFISCAL, &DOCUMENTO, &NOSSONUMERO, &VALOR, &HISTORICO,
                           &OBSERVACAO})
        campo->clear();
}

bool TFrmIncluirCtaReceberLogica::Editar(int ACodigo)
{
    // Filtering by EMPRESA makes another company's code read as missing. COALESCE turns a null
    // IDVENDA into 0, so a title without a sale gets FDaVenda false.
    Query q(FConexao, QStringLiteral("SELECT CODIGO, DATA, VENCIMENTO, NOTAFISCAL, DOCUMENTO, NOSSONUMERO, VALOR,\n"
                                     "  CLIENTE, VENDEDOR, ID_PLANO_CONTA, HISTORICO, PROTESTOSTATUS, OBSERVACAO,\n"
                                     "  QUITADO, EMPRESA, ESPECIE, COALESCE(IDVENDA, 0) AS IDVENDA\n"
                                     "FROM FIN_CTARECEBER WHERE EMPRESA = :EMPRESA AND CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    q.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
    q.open();
    if (q.eof())
        return false;
    FCodigo = ACodigo;
    DATA = DataDoCampo(q.field(QStringLiteral("DATA")));
    VENCIMENTO = DataDoCampo(q.field(QStringLiteral("VENCIMENTO")));
    NOTAFISCAL = q.field(QStringLiteral("NOTAFISCAL")).asString();
    DOCUMENTO = q.field(QStringLiteral("DOCUMENTO")).asString();
    NOSSONUMERO = q.field(QStringLiteral("NOSSONUMERO")).asString();
    // An older row's fraction of a cent as the settlement window shows it too.
    VALOR = q.field(QStringLiteral("VALOR")).isNull()
                ? QString()
                : TBaixaTitulo::ValorMostrado(FConexao, QStringLiteral("FIN_CTARECEBER"), ACodigo,
                                              q.field(QStringLiteral("VALOR")).asCurrency())
                      .toText(2, false);
    CLIENTE = q.field(QStringLiteral("CLIENTE")).asString();
    VENDEDOR = q.field(QStringLiteral("VENDEDOR")).asString();
    ID_PLANO_CONTA = q.field(QStringLiteral("ID_PLANO_CONTA")).asString();
    HISTORICO = q.field(QStringLiteral("HISTORICO")).asString();
    // Trimmed so that surrounding spaces do not keep the value from matching the combo's stored
    // values.
    PROTESTOSTATUS = q.field(QStringLiteral("PROTESTOSTATUS")).asString().trimmed();
    OBSERVACAO = q.field(QStringLiteral("OBSERVACAO")).asString();
    QUITADO = q.field(QStringLiteral("QUITADO")).asString().trimmed();
    EMPRESA = q.field(QStringLiteral("EMPRESA")).asInteger();
    ESPECIE = q.field(QStringLiteral("ESPECIE")).asString();
    FDaVenda = q.field(QStringLiteral("IDVENDA")).asInteger() > 0;
    // An empty reason means the title is still open for editing.
    const QString motivo = TTravaTitulo::MotivoFechado(QUITADO);
    if (!motivo.isEmpty()) {
        // Reset so that the object does not stay in edit mode for a title it refused.
        FCodigo = 0;
        TSistemaMensagens::Informar(motivo);
        return false;
    }
    return true;
}

// NAME of row ACodigo in ATabela, or empty when no row matches. ATabela is spliced into the SQL,
// so only fixed table names are passed.
QString TFrmIncluirCtaReceberLogica::nome(const QString& ATabela, int ACodigo) const
{
    Query q(FConexao, QStringLiteral("SELECT NOME FROM %1 WHERE CODIGO = :CODIGO").arg(ATabela));
    q.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

QString TFrmIncluirCtaReceberLogica::NomeCliente(int ACodigo) const
{
    return nome(QStringLiteral("CAD_CLIENTES"), ACodigo);
}

QString TFrmIncluirCtaReceberLogica::NomeVendedor(int ACodigo) const
{
    return nome(QStringLiteral("CAD_COLABORADOR"), ACodigo);
}

TConfigPesquisa TFrmIncluirCtaReceberLogica::PesquisaCliente()
{
    // Uses the payable side's active-person search, pointed at the customer table.
    return TFrmIncluirCtaPagarLogica::PesquisaPessoaAtiva(QStringLiteral("CAD_CLIENTES"));
}

TConfigPesquisa TFrmIncluirCtaReceberLogica::PesquisaVendedor()
{
    TConfigPesquisa p;
    p.Sql = QStringLiteral("SELECT CODIGO, NOME FROM CAD_COLABORADOR");
    p.Ordem = QStringLiteral("NOME");
    // Sellers are searched by any part of the name; the code is only shown, and the code is what
    // the search returns.
    p.Campos = {{QStringLiteral("NOME"), QStringLiteral("Nome"), TTipoBusca::tbContem, true, QString(), 300},
                {QStringLiteral("CODIGO"), QStringLiteral("Código")}};
    p.CampoRetorno = QStringLiteral("CODIGO");
    return p;
}

// The checks run in order amount, then chart account, then write, and the first failure decides
// the field that gets the focus.
TCampoEntradaReceber TFrmIncluirCtaReceberLogica::Salvar()
{
    const std::optional<Currency> valor = ValorDoTitulo(VALOR);
    if (!valor)
        return TCampoEntradaReceber::Valor;
    // The account is checked unless the title comes from a sale and no account is typed. A sale's
    // title with an empty account passes; a typed account is always checked; a title without a
    // sale is checked even when empty.
    if ((!FDaVenda || !ID_PLANO_CONTA.trimmed().isEmpty())
        && !TFrmIncluirCtaPagarLogica::ContaAnalitica(FConexao, ID_PLANO_CONTA)) {
        TSistemaMensagens::Informar(TFrmIncluirCtaPagarLogica::MensagemContaAnalitica);
        return TCampoEntradaReceber::PlanoConta;
    }
    try {
        gravar(*valor);
    } catch (const TErroBaixa& e) {
        TSistemaMensagens::Informar(e.mensagem());
        return TCampoEntradaReceber::Recusado;
    }
    return TCampoEntradaReceber::Nenhum;
}

// Every step runs inside one transaction, and the commit comes last. An exception anywhere leaves
// it uncommitted.
void TFrmIncluirCtaReceberLogica::gravar(Currency AValor)
{
    TransactionGuard guarda(FConexao);
    Currency valor = AValor;
    // The title is locked before ValorEditado runs, so the amount is settled against a row no
    // other terminal can change meanwhile. ValorEditado may return a value other than the typed
    // one.
    if (!Inserindo()) {
        TTravaTitulo::TravarAberto(FConexao, QStringLiteral("FIN_CTARECEBER"), FCodigo, FEmpresa);
        valor = TTravaTitulo::ValorEditado(FConexao, QStringLiteral("FIN_CTARECEBER"), FCodigo, AValor);
    }
    // The insert binds :VALOR twice, so a new title's balance equals its amount. The update resets
    // the balance only while QUITADO is 'NAO', and the appended open condition limits it to a
    // title still open.
    Query q(FConexao,
            Inserindo()
                ? QStringLiteral("INSERT INTO FIN_CTARECEBER (DATA, VENCIMENTO, NOTAFISCAL, DOCUMENTO, NOSSONUMERO, VALOR,\n"
                                 "  VALOR_SALDO, CLIENTE, VENDEDOR, ID_PLANO_CONTA, HISTORICO, PROTESTOSTATUS, OBSERVACAO,\n"
                                 "  QUITADO, EMPRESA, ESPECIE)\n"
                                 "VALUES (:DATA, :VENCIMENTO, :NOTAFISCAL, :DOCUMENTO, :NOSSONUMERO, :VALOR, :VALOR,\n"
                                 "  :CLIENTE, :VENDEDOR, :ID_PLANO_CONTA, :HISTORICO, :PROTESTOSTATUS, :OBSERVACAO,\n"
                                 "  :QUITADO, :EMPRESA, :ESPECIE)")
                : QStringLiteral("UPDATE FIN_CTARECEBER SET DATA = :DATA, VENCIMENTO = :VENCIMENTO,\n"
                                 "  NOTAFISCAL = :NOTAFISCAL, DOCUMENTO = :DOCUMENTO, NOSSONUMERO = :NOSSONUMERO,\n"
                                 "  VALOR = :VALOR, VALOR_SALDO = IIF(QUITADO = 'NAO', :VALOR, VALOR_SALDO),\n"
                                 "  CLIENTE = :CLIENTE, VENDEDOR = :VENDEDOR, ID_PLANO_CONTA = :ID_PLANO_CONTA,\n"
                                 "  HISTORICO = :HISTORICO, PROTESTOSTATUS = :PROTESTOSTATUS, OBSERVACAO = :OBSERVACAO\n"
                                 "WHERE EMPRESA = :EMPRESA AND CODIGO = :CODIGO AND ") +
                    TTravaTitulo::CondicaoAberto);
    LigarData(q, QStringLiteral("DATA"), DATA);
    LigarData(q, QStringLiteral("VENCIMENTO"), VENCIMENTO);
    // Texts are raised to upper case here as well, so values set without the widgets are stored
    // the same way.
    q.param(QStringLiteral("NOTAFISCAL")).setString(NOTAFISCAL.toUpper());
    q.param(QStringLiteral("DOCUMENTO")).setString(DOCUMENTO.toUpper());
    q.param(QStringLiteral("NOSSONUMERO")).setString(NOSSONUMERO.toUpper());
    q.param(QStringLiteral("VALOR")).setCurrency(valor);
    LigarCodigo(q, QStringLiteral("CLIENTE"), CLIENTE);
    LigarCodigo(q, QStringLiteral("VENDEDOR"), VENDEDOR);
    LigarCodigo(q, QStringLiteral("ID_PLANO_CONTA"), ID_PLANO_CONTA);
    q.param(QStringLiteral("HISTORICO")).setString(HISTORICO.toUpper());
    q.param(QStringLiteral("PROTESTOSTATUS")).setString(PROTESTOSTATUS);
    q.param(QStringLiteral("OBSERVACAO")).setString(OBSERVACAO.toUpper());
    q.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
    // The update statement has no QUITADO or ESPECIE parameter, so an edit keeps the row's own
    // values, and CODIGO is bound only for the update.
    if (Inserindo()) {
        q.param(QStringLiteral("QUITADO")).setString(QUITADO);
        q.param(QStringLiteral("ESPECIE")).setString(ESPECIE);
    } else {
        q.param(QStringLiteral("CODIGO")).setInteger(FCodigo);
    }
    q.execute();
    // A count other than one means the row no longer met the open condition. The throw happens
    // before the commit, and Salvar turns it into Recusado.
    if (!Inserindo() && q.rowsAffected() != 1)
        throw TErroBaixa(TTravaTitulo::MensagemNaoGravado);
    guarda.commit();
}
