// The sale driver's NFC-e mode (see CargaPDV.cpp): concludes fiscal sales of the terminal through
// the real NFC-e service, as the sale screen hands them over.
//
//     zavo_pdv_carga <database> nfce <usuario> <terminal> <venda[,venda...]> <ca.pem>
//
// For each sale (open on the terminal): a sale without a number takes the company's next NFC-e
// number through the sale screen's own numbering (TFrmPDVLogica::NumerarVenda, as F5 does before
// the payment); a sale that has one keeps it; a sale no longer open is reported as it stands.
// Then the service issues it against the services table of the data root, trusting the
// authority's root in <ca.pem>. Prints "EMITIDA <venda> <numero> <STATUS>" or
// "FALHA <venda> <numero>". The service's checkpoints ("nfce.escrita.antes" ...) and the
// numbering's "pdv.numero.tomado" (the number written, not committed) stop it with --parar-em,
// or arm --matar-apos.
//
//     zavo_pdv_carga <database> resolver <usuario> <terminal> <venda> <ca.pem>
//
// The open sale given up by the cashier (or waiting for the authority) settled with the authority
// (TResolucaoVendaNFCe, as the sale screen and the lists settle it); prints "RESOLVIDA <venda>
// <STATUS>", STATUS "EXCLUIDA" for a sale deleted, "EXCLUIR" for one the authority does not hold
// (the screen deletes it). Its steps "resolucaonfce.*" stop it with --parar-em.

#include "tests/pos/CargaNFCe.h"

#include "core/TSessaoEmpresa.h"
#include "core/TdmConexao.h"
#include "fiscal/danfe/FabricaDANFCe.h"
#include "fiscal/manutencao/TResolucaoVendaNFCe.h"
#include "fiscal/venda/VocabularioVenda.h"
#include "fiscal/nfce/TNFCeService.h"
#include "platform/db/Query.h"
#include "pos/TModuloPDV.h"
#include "pos/venda/TFrmPDVLogica.h"
#include "tests/support/DriverCarga.h"
#include "tests/support/TelaVendaTeste.h"

namespace CargaNFCe {

namespace {

int numeroDaVenda(int venda)
{
    Query q(dmConexao->DBConexao, QStringLiteral("SELECT NUMERO_NOTAFISCAL, STATUS FROM VENDAS WHERE CODIGO = :V"));
    q.param(QStringLiteral("V")).setInteger(venda);
    q.open();
    return q.eof() ? -1 : q.field(QStringLiteral("NUMERO_NOTAFISCAL")).asInteger();
}

QString status(int venda)
{
    Query q(dmConexao->DBConexao, QStringLiteral("SELECT STATUS FROM VENDAS WHERE CODIGO = :V"));
    q.param(QStringLiteral("V")).setInteger(venda);
    q.open();
    return q.field(QStringLiteral("STATUS")).asString();
}

} // namespace

int Concluir(const QStringList& args)
{
    const QString terminal = args.at(3);
    TModuloPDV::DefinirFabricaDANFCe(CriarDANFCePDV);
    TModuloPDV modulo(*dmConexao);
    TTelaVendaTeste::PrepararEngine(modulo, args.at(5));
    TTelaVendaTeste tela(modulo, terminal);
    TNFCeService servico(modulo, tela.Tela());
    int resultado = 0;
    for (const QString& texto : args.at(4).split(u',')) {
        const int venda = texto.toInt();
        int numero = numeroDaVenda(venda);
        if (numero < 0)
            throw std::runtime_error("venda inexistente");
        // A sale concluded before the driver was stopped is done: the screen holds it no more.
        if (status(venda) != u"ABERTO") {
            DriverCarga::linha(QStringLiteral("EMITIDA %1 %2 %3").arg(venda).arg(numero).arg(status(venda)));
            continue;
        }
        // The sale screen's own numbering, as F5 takes it.
        if (numero == 0)
            numero = TFrmPDVLogica::NumerarVenda(*dmConexao, SessaoEmpresa->DadosEmpresa().EMPRESA, venda);
        tela.mNumeroNFCe = numero;
        tela.Abrir(venda);
        TVendaFiscalInfo info;
        info.IDVenda = venda;
        info.NumeroNotaFiscal = numero;
        info.TipoVendaFiscal = true;
        info.NaturezaFiscal = QStringLiteral("NFCE");
        const bool ok = servico.NFCeEnviar(info);
        if (ok)
            DriverCarga::linha(QStringLiteral("EMITIDA %1 %2 %3").arg(venda).arg(tela.mNumeroNFCe).arg(status(venda)));
        else
            DriverCarga::linha(QStringLiteral("FALHA %1 %2").arg(venda).arg(tela.mNumeroNFCe));
        if (!ok)
            resultado = 1;
    }
    return resultado;
}

int Resolver(const QStringList& args)
{
    TModuloPDV::DefinirFabricaDANFCe(CriarDANFCePDV);
    TModuloPDV modulo(*dmConexao);
    TTelaVendaTeste::PrepararEngine(modulo, args.at(5));
    const int venda = args.at(4).toInt();
    TResolucaoVendaNFCe resolucao(modulo.FisNFe1());
    if (status(venda) == QLatin1String(VocabularioVenda::Status::AGUARDANDO_SEFAZ)) {
        (void)resolucao.ResolverAguardando(venda);
    } else if (resolucao.Resolver(venda) == TResolucaoVendaNFCe::TDesfecho::Excluir) {
        DriverCarga::linha(QStringLiteral("RESOLVIDA %1 EXCLUIR").arg(venda));
        return 0;
    }
    const QString situacao = numeroDaVenda(venda) < 0 ? QStringLiteral("EXCLUIDA") : status(venda);
    DriverCarga::linha(QStringLiteral("RESOLVIDA %1 %2").arg(venda).arg(situacao));
    return 0;
}

} // namespace CargaNFCe
