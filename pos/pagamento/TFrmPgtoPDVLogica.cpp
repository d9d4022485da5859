#include "pos/pagamento/TFrmPgtoPDVLogica.h"

#include "core/TGerenciadorLog.h"
#include "core/TPagamentosVenda.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"
#include "platform/db/Query.h"
#include "pos/pagamento/TRecebiveisVenda.h"

namespace
{
const QString SemSaldoTexto = QStringLiteral("Não há saldo para receber");
const QString TituloCartao = QStringLiteral("Gerar Parcelas Cartão de Cradito ou Debito");
const QString TituloPIX = QStringLiteral("Gerar Recebimento PIX");

// "#,##0.00" padded on the left to 8 characters.
QString Coluna(Currency valor) { return valor.toText(2).rightJustified(8, QLatin1Char(' ')); }
} // namespace

TFrmPgtoPDVLogica::TFrmPgtoPDVLogica(TdmConexao& conexao) : FConexao(conexao)
{
    ZerarPagamentos();
}

bool TFrmPgtoPDVLogica::Carregar(int aIDVenda)
{
    // The sale as it stands now, before anything is shown: one concluded, authorised or settled
    // elsewhere since the sale screen read it takes no payment here, and the cashier is told what
    // became of it.
    const TSituacaoVenda::TLeitura situacao = TSituacaoVenda::Ler(FConexao.DBConexao, aIDVenda);
    if (!TPagamentosVenda::TomaPagamentos(situacao))
    {
        TSistemaMensagens::Avisar(TPagamentosVenda::Mensagem(aIDVenda, situacao), QStringLiteral("Pagamento"));
        FIDVenda = 0;
        Resultado = TResultado::Cancelada;
        return false;
    }
    FIDVenda = aIDVenda;
    Query q(FConexao.DBConexao, QStringLiteral("SELECT VALOR_PRODUTOS, TOTAL_NF, VALORDINHEIRO, TROCO, VLR_DESCONTO, "
                                               "VLR_PIX, NUMERO_NOTAFISCAL FROM VENDAS WHERE CODIGO = :ID"));
    q.param(QStringLiteral("ID")).setInteger(aIDVenda);
    q.open();
    if (!q.eof())
    {
        FValorProdutos = q.field(QStringLiteral("VALOR_PRODUTOS")).asCurrency().arredondarABNT(2);
        FValorVenda = q.field(QStringLiteral("TOTAL_NF")).asCurrency().arredondarABNT(2);
        // The cash handed over, as first recorded: the row keeps it net of the change, and the
        // change beside it.
        FDinheiro = (q.field(QStringLiteral("VALORDINHEIRO")).asCurrency() + q.field(QStringLiteral("TROCO")).asCurrency())
                        .arredondarABNT(2);
        FValDesconto = q.field(QStringLiteral("VLR_DESCONTO")).asCurrency().arredondarABNT(2);
        FPIX = q.field(QStringLiteral("VLR_PIX")).asCurrency().arredondarABNT(2);
        NumeroNotaFiscal = q.field(QStringLiteral("NUMERO_NOTAFISCAL")).asInteger();
    }
    ReabrirVenda();
    return true;
}

void TFrmPgtoPDVLogica::LerTotaisArmazenados()
{
    if (FIDVenda <= 0)
        return;
    // What each kind pays of the sale: a method's surcharge on instalments or a card stays with
    // those receivables, so it is neither received for the sale nor handed back as change.
    const TRecebiveisVenda recebiveis(FConexao);
    FParcelas = recebiveis.CobertoReceber(FIDVenda, QStringLiteral("CREDITOLOJA")).arredondarABNT(2);
    FCheque = recebiveis.CobertoReceber(FIDVenda, QStringLiteral("CHEQUE")).arredondarABNT(2);
    FDebito = recebiveis.CobertoCartao(FIDVenda, QStringLiteral("CARTAO DEBITO")).arredondarABNT(2);
    FCredito = recebiveis.CobertoCartao(FIDVenda, QStringLiteral("CARTAO CREDITO")).arredondarABNT(2);
}

void TFrmPgtoPDVLogica::ReabrirVenda()
{
    try
    {
        LerTotaisArmazenados();
    }
    catch (const std::exception& e)
    {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao reler os pagamentos da venda"));
    }
    AtualizarPagamentos();
}

QString TFrmPgtoPDVLogica::TextoAPagar() const { return QStringLiteral("R$ ") + FValorVenda.toText(2); }
QString TFrmPgtoPDVLogica::TextoRecebido() const { return QStringLiteral("R$ ") + FRecebido.toText(2); }
QString TFrmPgtoPDVLogica::TextoReceber() const { return QStringLiteral("R$ ") + mReceber.toText(2); }
QString TFrmPgtoPDVLogica::TextoTroco() const { return QStringLiteral("R$ ") + FTroco.toText(2); }
QString TFrmPgtoPDVLogica::TextoDesconto() const { return QStringLiteral("R$ ") + FValDesconto.toText(2); }

void TFrmPgtoPDVLogica::AtualizarPagamentos()
{
    FRecebido = (FDinheiro + FDebito + FCredito + FParcelas + FCheque + FPIX).arredondarABNT(2);
    mReceber = FValorVenda - FRecebido;
    FTroco = Currency();
    if (FRecebido > FValorVenda)
    {
        // Change is cash only, at most the cash handed over (the other kinds count what they pay
        // of the sale, their surcharge left out).
        FTroco = std::min(FRecebido - FValorVenda, FDinheiro);
        mReceber = Currency();
    }
    QStringList linhas{QString(), QString()};
    if (FValorProdutos > Currency())
        linhas << QStringLiteral("          Valor Total: ") + Coluna(FValorProdutos);
    linhas << QString();
    const std::pair<const char*, Currency> partes[] = {
        {"             Desconto: ", FValDesconto}, {"             Dinheiro: ", FDinheiro},
        {"     Cartão de Débito: ", FDebito},      {"    Cartão de Crédito: ", FCredito},
        {"Parcelado (Crediário): ", FParcelas},    {"               Cheque: ", FCheque},
        {"                  PIX: ", FPIX}};
    for (const auto& [rotulo, valor] : partes)
        if (valor > Currency())
            linhas << QString::fromUtf8(rotulo) + Coluna(valor);
    if (FRecebido > Currency())
        linhas << QString(31, QLatin1Char('-'));
    FMemo = linhas.join(QLatin1Char('\n'));
    if (AoAtualizar)
        AoAtualizar();
}

void TFrmPgtoPDVLogica::ZerarPagamentos()
{
    FValDesconto = FDinheiro = FDebito = FCredito = FParcelas = FCheque = FPIX = Currency();
    FRecebido = mReceber = FTroco = Currency();
    FFormaPagtoParcela.clear();
    CartoesPagamento.clear();
    AtualizarPagamentos();
}

bool TFrmPgtoPDVLogica::LimparPagamentos()
{
    bool limpou = false;
    if (FIDVenda > 0)
    {
        try
        {
            TRecebiveisVenda(FConexao).DescartarPagamentos(FIDVenda);
            limpou = true;
        }
        catch (const TVendaSemPagamentos& e)
        {
            // The sale left the open state elsewhere: its payments stay as they are.
            TSistemaMensagens::Avisar(e.mensagem(), QStringLiteral("Pagamento"));
        }
        catch (const std::exception& e)
        {
            TSistemaMensagens::Erro(QStringLiteral("Erro ao limpar pagamentos: ") + TSistemaMensagens::TextoAmigavel(e),
                                    QStringLiteral("Erro"));
        }
    }
    if (limpou || FIDVenda <= 0)
    {
        const Currency desconto = FValDesconto;
        ZerarPagamentos();
        FValDesconto = desconto;
    }
    ReabrirVenda();
    return limpou;
}

Currency TFrmPgtoPDVLogica::InformarValor(const QString& aTitulo, bool aCartao, const QString& aTipo, Currency aReceber)
{
    if (aReceber <= Currency())
    {
        TSistemaMensagens::Avisar(QStringLiteral("Não há valor a receber."));
        return {};
    }
    if (!Dialogos.Recebimento)
        return {};
    const std::optional<Currency> valor = Dialogos.Recebimento(aTitulo.trimmed(), aCartao, aTipo, aReceber);
    return valor.value_or(Currency());
}

bool TFrmPgtoPDVLogica::SemSaldo(const QString& aMensagem, const QString& aTitulo)
{
    if (FRecebido < FValorVenda)
        return false;
    TSistemaMensagens::Avisar(aMensagem, aTitulo);
    return true;
}

void TFrmPgtoPDVLogica::ReceberDinheiro()
{
    if (SemSaldo(QStringLiteral("Não há saldo para receber em dinheiro"), QStringLiteral("Recebimento Dinheiro")))
        return;
    const Currency v = InformarValor(QStringLiteral("Dinheiro"), false, QStringLiteral("DINHEIRO"), mReceber);
    FDinheiro += v;
    // The cash handed over is the sale's at once, as a PIX is: a kill after it leaves it on the
    // sale, and the restore names it.
    if (v > Currency() && FIDVenda > 0) {
        try {
            TRecebiveisVenda(FConexao).GravarDinheiro(FIDVenda, FDinheiro);
        } catch (const TVendaSemPagamentos& e) {
            FDinheiro -= v;
            TSistemaMensagens::Avisar(e.mensagem(), QStringLiteral("Pagamento"));
        } catch (const std::exception& e) {
            FDinheiro -= v;
            TSistemaMensagens::Erro(QStringLiteral("O dinheiro de R$ %1 não foi gravado na venda: %2")
                                        .arg(v.toText(2), TSistemaMensagens::TextoAmigavel(e)),
                                    QStringLiteral("Erro"));
        }
    }
    AtualizarPagamentos();
}

void TFrmPgtoPDVLogica::ReceberCartao(const QString& aTitulo, const QString& aTipo)
{
    if (SemSaldo(SemSaldoTexto, TituloCartao))
        return;
    const Currency v = InformarValor(aTitulo, false, QStringLiteral("VALOR CARTÃO"), mReceber);
    if (v <= Currency())
        return;
    // The amount typed is what the card pays now; the kind's stored rows are already in FRecebido.
    if (v > FValorVenda - FRecebido)
        TSistemaMensagens::Avisar(SemSaldoTexto, TituloCartao);
    else if (Dialogos.Cartao)
        Dialogos.Cartao(v, FIDVenda, aTipo);
    ReabrirVenda();
}

void TFrmPgtoPDVLogica::ReceberDebito() { ReceberCartao(QStringLiteral("Cartão de Debito"), QStringLiteral("DEBITO")); }

void TFrmPgtoPDVLogica::ReceberCredito() { ReceberCartao(QStringLiteral("Cartão de Credito"), QStringLiteral("CREDITO")); }

void TFrmPgtoPDVLogica::ReceberParcelado()
{
    if (SemSaldo(SemSaldoTexto, QStringLiteral("Gerar Parcelas")))
        return;
    if (Dialogos.Parcelas)
        FFormaPagtoParcela = Dialogos.Parcelas(mReceber, FIDVenda);
    ReabrirVenda();
}

void TFrmPgtoPDVLogica::ReceberCheque()
{
    if (SemSaldo(SemSaldoTexto, QStringLiteral("Recebiemnto em Cheque")))
        return;
    if (Dialogos.Cheque)
        Dialogos.Cheque(mReceber, FIDVenda);
    ReabrirVenda();
}

void TFrmPgtoPDVLogica::PagarPIX()
{
    const bool temConta = SessaoEmpresa && SessaoEmpresa->EmpresaSelecionada()
                          && SessaoEmpresa->DadosEmpresa().PIX_IDBANCO > 0;
    if (!temConta)
    {
        TSistemaMensagens::Avisar(QStringLiteral("Devera selecionar uma conta corrente padrão\r"
                                                 "nas configurações da empresa."),
                                  QStringLiteral("Pagamento PIX"));
        return;
    }
    if (SemSaldo(SemSaldoTexto, TituloPIX))
        return;
    ReceberPIX();
}

void TFrmPgtoPDVLogica::ReceberPIX()
{
    const Currency v = InformarValor(QStringLiteral("Recebimento PIX"), false, QStringLiteral("VALOR PIX"), mReceber);
    if (v <= Currency())
        return;
    if (v > FValorVenda - FRecebido)
    {
        TSistemaMensagens::Avisar(SemSaldoTexto, TituloPIX);
        AtualizarPagamentos();
        return;
    }
    const QString info = SessaoEmpresa->DadosEmpresa().RAZAO_SOCIAL + QStringLiteral(" - NFCe: ")
                         + QString::number(NumeroNotaFiscal);
    if (!Dialogos.PIX || !Dialogos.PIX(FIDVenda, info, v))
    {
        // Left without confirming: nothing was received by PIX, and the cashier is told so.
        AtualizarPagamentos();
        TSistemaMensagens::Avisar(QStringLiteral("Pagamento PIX não confirmado: nada foi recebido por PIX.\r"
                                                 "Falta receber R$ %1.")
                                      .arg(mReceber.toText(2)),
                                  TituloPIX);
        return;
    }
    // The PIX paid is the sale's at once: a cheque, card or instalment written after it counts it
    // against the total, and the screen reopened finds it. The screen takes the sale's PIX as the
    // row holds it, with any another terminal recorded meanwhile.
    try {
        FPIX = TRecebiveisVenda(FConexao).GravarPIX(FIDVenda, v);
    } catch (const std::exception& e) {
        FPIX += v;
        TSistemaMensagens::Erro(QStringLiteral("O PIX de R$ %1 foi confirmado, mas não foi gravado na venda: %2")
                                    .arg(v.toText(2), QString::fromUtf8(e.what())));
    }
    const int usuario = SessaoUsuario ? SessaoUsuario->UsuarioID() : 0;
    TGerenciadorLog::LogarSistema(usuario, QStringLiteral("PDV"), QStringLiteral("FrmPgtoPDV"),
                                  QStringLiteral("PIX_CONFIRMADO"),
                                  QStringLiteral("Venda: %1, Valor: R$ %2, Usuário: %3")
                                      .arg(FIDVenda)
                                      .arg(v.toText(2))
                                      .arg(SessaoUsuario ? SessaoUsuario->NomeUsuario() : QString()),
                                  TNivelLog::nlInfo);
    AtualizarPagamentos();
    ConcluirPagamento();
}

void TFrmPgtoPDVLogica::ConcluirPagamento()
{
    AtualizarPagamentos();
    if (FRecebido < FValorVenda)
    {
        TSistemaMensagens::Avisar(QStringLiteral("Valor pago é insuficiente para concluir venda."),
                                  QStringLiteral("Conclusão da Venda"));
        return;
    }
    // Change comes from cash only: what the other kinds pay may not pass the total.
    const Currency semDinheiro = FRecebido - FDinheiro;
    if (semDinheiro > FValorVenda)
    {
        TSistemaMensagens::Avisar(MensagemAcimaDoTotal(semDinheiro), QStringLiteral("Conclusão da Venda"));
        return;
    }
    Resultado = TResultado::Concluida;
}

QString TFrmPgtoPDVLogica::MensagemAcimaDoTotal(Currency aSemDinheiro) const
{
    return QStringLiteral("Cartões, crediário, cheques e PIX somam R$ %1, acima do total da venda (R$ %2).\r\n"
                          "Troco só sai do dinheiro: limpe os pagamentos (F11) e receba de novo.")
        .arg(aSemDinheiro.toText(2), FValorVenda.toText(2));
}

QString TFrmPgtoPDVLogica::TextoGravados() const
{
    if (FIDVenda <= 0)
        return {};
    try {
        return TRecebiveisVenda::TextoPagamentosDescartados(TRecebiveisVenda(FConexao).PagamentosGravados(FIDVenda));
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao ler os pagamentos da venda"));
        return {};
    }
}

void TFrmPgtoPDVLogica::TeclaLimpar()
{
    // Only the screen's own amounts clear at once: a payment the sale recorded (a PIX confirmed, a
    // card with its NSU, a cheque, store credit, the cash taken) is named and asked about first.
    const QString gravados = TextoGravados();
    if (!gravados.isEmpty() &&
        !TSistemaMensagens::Confirmar(QStringLiteral("Limpar os pagamentos ja realizados?") + gravados,
                                      QStringLiteral("Confirmação")))
        return;
    LimparPagamentos();
}

void TFrmPgtoPDVLogica::BotaoLimpar()
{
    if (TSistemaMensagens::Confirmar(QStringLiteral("Limpar os pagamentos ja realizados?") + TextoGravados(),
                                     QStringLiteral("Confirmação")))
        LimparPagamentos();
}

void TFrmPgtoPDVLogica::Sair()
{
    if (!TSistemaMensagens::Confirmar(QStringLiteral("Deseja Cancelar o pagamento?\r"
                                                     "Essa ação irá limpar os pagamentos já realizados") +
                                          TextoGravados(),
                                      QStringLiteral("Confirmação")))
        return;
    if (LimparPagamentos())
    {
        ZerarPagamentos();
        FIDVenda = 0;
    }
    Resultado = TResultado::Cancelada;
}
