/*
 * Holds the payables browser's filter (all suppliers or one), the current page, and two
 * QueryModels over FIN_CTAPAGAR that AbrirTitulos refills from SqlTitulos. Both models are keyed
 * by CODIGO, so TituloDaLinha turns a grid row into a title code. The PodeIniciar methods gate
 * each action on rights under FFuncionalidade and on the user's open register, and show their own
 * refusal messages.
 */
#include "finance/pagar/TFrmContaPagarLogica.h"

#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "core/TfrmUniversal.h"
#include "finance/baixa/TBaixaTitulo.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/MessagePresenter.h"

TFrmContaPagarLogica::TFrmContaPagarLogica(Connection& AConexao, int AEmpresa, QString AFuncionalidade)
    : FConexao(AConexao), FEmpresa(AEmpresa), FFuncionalidade(std::move(AFuncionalidade)),
      FAbertos(std::make_unique<QueryModel>(AConexao)), FBaixados(std::make_unique<QueryModel>(AConexao))
{
    // The CODIGO key lets keyAt return the title code; the listed columns are shown as money.
    for (QueryModel* m : {FAbertos.get(), FBaixados.get()}) {
        m->setKeyColumn(QStringLiteral("CODIGO"));
        m->setMoneyColumns({QStringLiteral("VALOR"), QStringLiteral("DESCONTOVALOR"), QStringLiteral("DESPESAS_MULTA"),
                            QStringLiteral("DESPESAS_TOTAL"), QStringLiteral("VALOR_PAGO")});
    }
}

TFrmContaPagarLogica::~TFrmContaPagarLogica() = default;

void TFrmContaPagarLogica::CarregarFornecedores()
{
    // RDB$DATABASE returns a single row, which supplies the "all" entry; ORDER BY 3 puts it (order
    // 0) before active suppliers sorted by name. A supplier reads as "NAME | CPF_CNPJ", or "Sem
    // CPF/CNPJ" when that field is blank.
    Query q(FConexao, QStringLiteral(
        "SELECT 0 AS CODIGO, '<Todos os Fornecedores>' AS NOME, 0 AS ORDEM FROM RDB$DATABASE\n"
        "UNION ALL\n"
        "SELECT CODIGO, COALESCE(NOME, '') || ' | ' ||\n"
        "  COALESCE(NULLIF(TRIM(CPF_CNPJ), ''), 'Sem CPF/CNPJ'), 1 FROM CAD_FORNECEDOR WHERE ATIVO = 'SIM'\n"
        "ORDER BY 3, 2"));
    // Clearing first keeps a repeated load from duplicating entries.
    FFornecedores.clear();
    for (q.open(); !q.eof(); q.next())
        FFornecedores.push_back({q.field(0).asInteger(), q.field(1).asString()});
}

QString TFrmContaPagarLogica::SqlTitulos(bool AQuitados) const
{
    QStringList linhas{QStringLiteral("SELECT * FROM FIN_CTAPAGAR"), QStringLiteral("WHERE"),
                       QStringLiteral("QUITADO = :QUITADO")};
    // The supplier condition appears only when not listing all and a supplier is chosen. With
    // supplier 12 and open titles the statement reads "...QUITADO = :QUITADO", "AND", "FORNECEDOR
    // = :ID_FORNECEDOR", "AND EMPRESA=:EMPRESA", "ORDER BY VENCIMENTO DESC".
    if (!FTodos && FFornecedor != 0)
        linhas << QStringLiteral("AND") << QStringLiteral("FORNECEDOR = :ID_FORNECEDOR");
    linhas << QStringLiteral("AND EMPRESA=:EMPRESA");
    linhas << (AQuitados ? QStringLiteral("ORDER BY DATA_PAGTO DESC") : QStringLiteral("ORDER BY VENCIMENTO DESC"));
    return linhas.join(u'\n');
}

void TFrmContaPagarLogica::AbrirTitulos()
{
    for (const bool quitados : {false, true}) {
        QueryModel& m = quitados ? *FBaixados : *FAbertos;
        m.setQuery(SqlTitulos(quitados));
        m.param(QStringLiteral("QUITADO")).setString(quitados ? QStringLiteral("SIM") : QStringLiteral("NAO"));
        // The parameter exists only when SqlTitulos added the supplier condition, so it is set
        // only then.
        if (m.paramNames().contains(QStringLiteral("ID_FORNECEDOR")))
            m.param(QStringLiteral("ID_FORNECEDOR")).setInteger(FFornecedor);
        m.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
        m.refresh();
        TUtilitarios::FormataCampo(&m);
    }
}

void TFrmContaPagarLogica::DefinirTodos(bool ATodos)
{
    FTodos = ATodos;
    // Unchecking leaves the supplier at 0 (no condition) until DefinirFornecedor is called.
    if (ATodos)
        FFornecedor = 0;
}

void TFrmContaPagarLogica::DefinirFornecedor(int ACodigo) { FFornecedor = ACodigo; }

TBotoesContaPagar TFrmContaPagarLogica::Botoes() const
{
    TBotoesContaPagar b;
    // The open page enables include, settle, edit and view; the settled page enables only view and
    // reverse.
    const bool carteira = FPagina == TPagina::Carteira;
    b.Incluir = carteira;
    b.Baixar = carteira;
    b.Editar = carteira;
    b.Visualizar = true;
    b.Estornar = !carteira;
    return b;
}

std::optional<int> TFrmContaPagarLogica::TituloDaLinha(int ALinha) const
{
    const QueryModel& m = ListaDaPagina();
    // An inactive list or an out-of-range row (including -1) yields no title.
    if (!m.isActive() || ALinha < 0 || ALinha >= m.rowCount())
        return std::nullopt;
    return m.keyAt(ALinha).toInt();
}

bool TFrmContaPagarLogica::temDireito(const QString& ADireito, const QString& AMensagem) const
{
    // A refusal shows AMensagem as an error and returns false.
    if (TfrmUniversal::TemPermissaoCodigo(FFuncionalidade, ADireito))
        return true;
    TSistemaMensagens::Erro(AMensagem);
    return false;
}

int TFrmContaPagarLogica::CaixaDoUsuario()
{
    // The shared query is closed and reopened so it reports the register's current state, not a
    // cached row; no row gives 0.
    Query& q = dmConexao->QryCaixaUsuario;
    q.close();
    q.open();
    return q.eof() ? 0 : q.field(QStringLiteral("ID")).asInteger();
}

bool TFrmContaPagarLogica::caixaAberto(int& ACaixa) const
{
    ACaixa = CaixaDoUsuario();
    if (ACaixa > 0)
        return true;
    TSistemaMensagens::Avisar(QStringLiteral("Usuário não esta com caixa aberto"));
    return false;
}

bool TFrmContaPagarLogica::PodeIniciarInclusao() const
{
    if (!temDireito(QStringLiteral("INCLUIR"), QStringLiteral("Você não tem permissão para incluir registros.")))
        return false;
    if (!FAbertos->isActive()) {
        MessagePresenter::current().showStandardBox(StandardBox::Information, QString(),
                                                    QStringLiteral("Dados não carregados. Tente novamente."),
                                                    StandardButtons::Ok);
        return false;
    }
    return true;
}

bool TFrmContaPagarLogica::PodeIniciarEdicao() const
{
    return temDireito(QStringLiteral("ALTERAR"), QStringLiteral("Você não tem permissão para alterar registros."));
}

bool TFrmContaPagarLogica::PodeIniciarBaixa(int& ACaixa) const
{
    return PodeIniciarEdicao() && caixaAberto(ACaixa);
}

bool TFrmContaPagarLogica::PodeIniciarEstorno(int& ACaixa, int ATitulo) const
{
    if (!temDireito(QStringLiteral("EXCLUIR"), QStringLiteral("Você não tem permissão para excluir registros.")))
        return false;
    ACaixa = CaixaDoUsuario();
    // A register is required unless a title code is given and EstornoMoveCaixa reports that
    // reversing it moves no cash. With title 0 an open register is always required.
    if (ACaixa > 0 || (ATitulo > 0 && !TBaixaTitulo::EstornoMoveCaixa(FConexao, QStringLiteral("FIN_CTAPAGAR"), ATitulo)))
        return true;
    TSistemaMensagens::Avisar(QStringLiteral("Usuário não esta com caixa aberto"));
    return false;
}
