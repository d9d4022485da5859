#pragma once

// The counter of the test shop on a non-fiscal terminal, driven through the sale screen's logic
// and the real logic of the payment screen and its dialogs: payment methods (store credit 0/30/60
// and 30/60, a credit and a debit card), customer 50, a register open, the receipt recorded.

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "catalogue/partes/TFrmCadClientesLogica.h"
#include "core/TUtilitarios.h"
#include "platform/db/Query.h"
#include "platform/money/Clock.h"
#include "pos/TModuloPDV.h"
#include "pos/caixa/TFrmFechamentoCaixaLogica.h"
#include "pos/caixa/TMovimentoCaixaLogica.h"
#include "pos/caixa/TfrmAberturaCaixaLogica.h"
#include "pos/dialogos/TFrmDescontoVendaLogica.h"
#include "pos/pagamento/TFrmGeraParcelasPDVLogica.h"
#include "pos/pagamento/TFrmGerarParcelaCartaoLogica.h"
#include "pos/pagamento/TFrmPgtoPDVLogica.h"
#include "pos/pagamento/TFrmReceberChequePDVLogica.h"
#include "pos/pagamento/TRecebiveisVenda.h"
#include "pos/pedidos/TFrmPedidoVendasLogica.h"
#include "pos/venda/TFrmPDVLogica.h"
#include "tests/pos/caixa/CaixaTeste.h"
#include "tests/support/GravadorRecibo.h"

namespace {

// How a dialog is left after its rows were typed.
enum class TSaida { Gravar, Sair, Esc };

// One step of the payment screen: its key and what is typed in its dialog.
struct Passo
{
    enum TTipo { Dinheiro, Debito, Credito, PIX, Cheque, Crediario } tipo;
    const char* valor = nullptr;   // the amount dialog's (cash, cards, PIX) or the cheque's amount
    TSaida saida = TSaida::Gravar; // how the cheque dialog is left
};

class BalcaoTeste : public CaixaTeste
{
protected:
    void SetUp() override
    {
        CaixaTeste::SetUp();
        TUtilitarios::DefinirPausaNumeroNFCe([] { return 0; });
        executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PDVTIPOFISCAL = 'NAO FISCAL'"));
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET PIX_IDBANCO = 1, PIX_CHAVE = 'loja@exemplo.com.br'"));
        executar(QStringLiteral("UPDATE OR INSERT INTO CAD_NCM (CODIGO, DESCRICAO) VALUES ('22030000', 'CERVEJA') "
                                "MATCHING (CODIGO)"));
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME, CPF_CNPJ, ATIVO) VALUES "
                                "(50, 1, 'MARIA DA SILVA', '52998224725', 'SIM')"));
        // Store credit on 0/30/60 (the first due on the sale's date: the down payment), on 30/60,
        // and a credit card in one instalment.
        forma(30, "CREDIARIO 0/30/60", "FPCREDITOLOJA", {0, 30, 60});
        forma(32, "CREDIARIO 30/60", "FPCREDITOLOJA", {30, 60});
        forma(31, "CREDITO A VISTA", "FPCARTAOCREDITO", {30});
        forma(33, "DEBITO", "FPCARTAODEBITO", {1});
        conta(1, "0");
        cofre(1, "1000");
        empresa.RecarregarTerminais();
        empresa.DefinirEmpresaAtiva(1);
        empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
        caixa = turno("0");
        novaTela();
    }
    void TearDown() override
    {
        logica.reset();
        TUtilitarios::DefinirPausaNumeroNFCe({});
        CaixaTeste::TearDown();
    }

    void forma(int codigo, const char* nome, const char* tipo, const QList<int>& dias)
    {
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO, ACRESCIMO, DESCONTO, "
                                "PARCELAMINIMA, VENCIMENTO_DIA) VALUES (:C, :N, :T, 0, 0, 0, 0)"),
                 {{"C", codigo}, {"N", QString::fromLatin1(nome)}, {"T", QString::fromLatin1(tipo)}});
        for (const int d : dias)
            executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (:C, :D)"),
                     {{"C", codigo}, {"D", d}});
    }
    void novaTela()
    {
        logica = std::make_unique<TFrmPDVLogica>(dm);
        logica->Dialogos.PesoManual = [this] { return peso; };
        logica->Dialogos.Documento = [this] { return documento; };
        logica->Dialogos.Desconto = [this](Currency pct, Currency total) -> std::optional<TDescontoItem> {
            TFrmDescontoVendaLogica d;
            d.Abrir(pct, total);
            d.TeclaPercentual();
            d.EditDesconto = QString::fromLatin1(descontoDigitado);
            EXPECT_TRUE(d.SairPercentual());
            return d.Resultado();
        };
        logica->Dialogos.PedidoProcurar = [this] { return pedidoEscolhido; };
        logica->AoExibir();
    }
    int produto(const QString& ref, const char* preco, bool pesado = false, const char* ativo = "SIM",
                const char* unidade = "UN")
    {
        const int p = inserirProduto({{"REFERENCIA", ref}, {"DESCRICAO", QStringLiteral("PRODUTO ") + ref},
                                      {"CODIGO_BARRA", QStringLiteral("789") + ref}, {"PRC_VENDA", moeda(preco)},
                                      {"ESTOQUESALDO", moeda("1000")}, {"ATIVO", QString::fromLatin1(ativo)},
                                      {"UNIDADE", QString::fromLatin1(unidade)},
                                      {"BALANCA", pesado ? QStringLiteral("S") : QStringLiteral("N")}});
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (:P, :B)"),
                 {{"P", p}, {"B", QStringLiteral("789") + ref}});
        return p;
    }
    // "q*" and "p+" (when given) then the product and Enter, as typed on the entry line.
    bool vender(const QString& ref, const QString& qtde = QString(), const QString& preco = QString())
    {
        if (!qtde.isEmpty()) {
            logica->AlterarTexto(qtde);
            EXPECT_TRUE(logica->InformarQuantidade());
        }
        if (!preco.isEmpty()) {
            logica->AlterarTexto(preco);
            EXPECT_TRUE(logica->InformarPreco());
        }
        logica->AlterarTexto(ref);
        return logica->AdicionarItem();
    }
    int venda() const { return logica->VendaID(); }
    QString coluna(const char* nome, int v)
    {
        return valorDinheiro(QStringLiteral("SELECT %1 FROM VENDAS WHERE CODIGO = :V").arg(QString::fromLatin1(nome)),
                             {{"V", v}})
            .toText(2);
    }
    // The sale's movements in force as "ESPECIE:amount".
    QStringList movimentos(int v)
    {
        QStringList r;
        Query q(dm.DBConexao, QStringLiteral("SELECT ESPECIE, VLR_CREDITO - VLR_DEBITO FROM CAIXA_MOVIMENTO WHERE "
                                             "ID_VENDA = :V AND ESTORNADO = 'NAO' ORDER BY CODIGO"));
        q.param(QStringLiteral("V")).setInteger(v);
        for (q.open(); !q.eof(); q.next())
            r << q.field(0).asString() + u':' + q.field(1).asCurrency().toText(2);
        return r;
    }
    // The cheque dialog as the cashier drives it: one cheque typed (its row written at once), then
    // left by Gravar, Sair or Esc (both close with Cancel and write nothing more).
    void chequeDigitado(Currency receber, int idVenda, const char* valor, TSaida saida)
    {
        TFrmReceberChequePDVLogica d(dm);
        d.FIDVenda = idVenda;
        d.FValorReceber = receber;
        d.AoExibir();
        TChequeDigitado c;
        c.CHQ_BANCO = QStringLiteral("001");
        c.CHQ_AGENCIA = QStringLiteral("1234");
        c.CHQ_CONTA_CORRENTE = QStringLiteral("99999");
        c.DOCUMENTO = QStringLiteral("000123");
        c.CHQ_EMITENTE = QStringLiteral("MARIA DA SILVA");
        c.VENCIMENTO = QDate(2025, 8, 30);
        c.VALOR = TestCatalogo::dinheiro(valor);
        chequeGravado = d.AdicionarCheque(c);
        if (saida == TSaida::Gravar)
            (void)d.Gravar();
    }
    // The payment screen with the real dialogs, the steps pressed in order, then F5.
    std::optional<TFrmPDVLogica::TPagamento> pagar(int idVenda, const QList<Passo>& passos, int formaCrediario)
    {
        std::deque<Currency> digitados;
        for (const Passo& p : passos)
            if (p.valor && p.tipo != Passo::Cheque)
                digitados.push_back(TestCatalogo::dinheiro(p.valor));
        TFrmPgtoPDVLogica pg(dm);
        pg.Dialogos.Recebimento = [&](const QString&, bool, const QString&, Currency) -> std::optional<Currency> {
            if (digitados.empty())
                return std::nullopt;
            const Currency v = digitados.front();
            digitados.pop_front();
            return v;
        };
        pg.Dialogos.Parcelas = [&](Currency valor, int id) {
            TFrmGeraParcelasPDVLogica d(dm);
            d.FValorReceber = valor;
            d.FIDVenda = id;
            d.AoExibir();
            d.DefinirCliente(50);
            d.DefinirFormaPagto(formaCrediario);
            d.GerarParcelas();
            if (aoGerarParcelas)
                aoGerarParcelas(d);
            EXPECT_TRUE(d.Gravar()) << ultimaMensagem().toStdString();
            d.AoFechar();
            return d.NomeFormaPagto();
        };
        pg.Dialogos.Cartao = [this](Currency valor, int id, const QString& tipo) {
            TFrmGerarParcelaCartaoLogica d(dm);
            d.FIDVenda = id;
            d.FValorReceber = valor;
            d.FTipo = tipo;
            d.AoExibir();
            d.IDFormaPagto = tipo == u"DEBITO" ? 33 : 31;
            d.NSU = QStringLiteral("777");
            EXPECT_TRUE(d.Parcelar()) << ultimaMensagem().toStdString();
            EXPECT_TRUE(d.Gravar());
        };
        const Passo* chequeAtual = nullptr;
        pg.Dialogos.Cheque = [&](Currency receber, int id) {
            chequeDigitado(receber, id, chequeAtual->valor, chequeAtual->saida);
        };
        pg.Dialogos.PIX = [](int, const QString&, Currency) { return true; };
        if (!pg.Carregar(idVenda))
            return std::nullopt;
        for (const Passo& p : passos) {
            switch (p.tipo) {
            case Passo::Dinheiro: pg.ReceberDinheiro(); break;
            case Passo::Debito: pg.ReceberDebito(); break;
            case Passo::Credito: pg.ReceberCredito(); break;
            case Passo::PIX: pg.PagarPIX(); break;
            case Passo::Crediario: pg.ReceberParcelado(); break;
            case Passo::Cheque:
                chequeAtual = &p;
                pg.ReceberCheque();
                break;
            }
        }
        // As the program dying here: every row the dialogs wrote is committed, the screen's cash is
        // not, and the screen is never left.
        if (morreAntesDoF5)
            return std::nullopt;
        pg.ConcluirPagamento();
        if (pg.Resultado != TFrmPgtoPDVLogica::TResultado::Concluida)
            return std::nullopt;
        return TFrmPDVLogica::PagamentoDe(pg);
    }
    // The closing's figures of the register as loaded: Dinheiro Cheques Débito Crédito PIX Outros.
    QString fechamento(int idCaixa)
    {
        TFrmFechamentoCaixaLogica f(dm);
        f.AoCriar();
        EXPECT_EQ(f.FIdCaixa, idCaixa);
        f.LimparCampos();
        f.CarregarDados();
        return QStringList{f.Dinheiro.toText(2), f.Cheques.toText(2), f.CartaoDebito.toText(2),
                           f.CartaoCredito.toText(2), f.PIX.toText(2), f.Outros.toText(2)}
            .join(u' ');
    }
    // The F7 line of that label, its amount as printed.
    QString linhaF7(const QStringList& resumo, const QString& rotulo)
    {
        for (const QString& l : resumo)
            if (l.startsWith(rotulo + u' '))
                return l.mid(51).trimmed();
        return QStringLiteral("(sem linha)");
    }

    int caixa = 0;
    // What the store-credit dialog's cashier does after its instalments are generated (pagar).
    std::function<void(TFrmGeraParcelasPDVLogica&)> aoGerarParcelas;
    // pagar stops before the payment screen's F5, as a power cut would.
    bool morreAntesDoF5 = false;
    std::unique_ptr<TFrmPDVLogica> logica;
    GravadorRecibo gravador;
    std::optional<Currency> peso;
    std::optional<QString> documento;
    const char* descontoDigitado = "10";
    int pedidoEscolhido = 0;
    bool chequeGravado = false;
};

} // namespace
