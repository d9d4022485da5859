#pragma once

// The group readers of TNFeXmlReader, one per layout group, each given its element (nothing when
// the document lacks it: the model then keeps what it held, unless the group says otherwise) and
// the model object to fill. Groups that depend on the layout version or on ide/tpNF take the
// whole document, read in the frame's order.

#include "nfe/model/TNFe.h"
#include "nfe/model/xml/TXmlElemento.h"

// Identification and parties.
void LerIde(const TXmlElemento& ide, TNFe& NFe);
void LerEmit(const TXmlElemento& emit, TEmit& Emit);
void LerAvulsa(const TXmlElemento& avulsa, TAvulsa& Avulsa);
// A missing dest sets indIEDest to inNaoContribuinte.
void LerDest(const TXmlElemento& dest, TNFe& NFe);
void LerLocal(const TXmlElemento& local, TRetirada& Retirada);
void LerLocal(const TXmlElemento& local, TEntrega& Entrega);
void LerAgropecuario(const TXmlElemento& agropecuario, Tagropecuario& Agropecuario);

// Items: appends one entry to NFe.Det and fills it.
void LerDet(const TXmlElemento& det, TNFe& NFe);
void LerImposto(const TXmlElemento& imposto, TImposto& Imposto, const TNFe& NFe);

// Tax-reform groups.
void LerIS(const TXmlElemento& is, TgIS& ISel);
void LerIBSCBS(const TXmlElemento& ibscbs, TIBSCBS& IBSCBS);
void LerDFeReferenciado(const TXmlElemento& dfeReferenciado, TDFeReferenciado& DFeReferenciado);
void LerISTot(const TXmlElemento& isTot, TISTot& ISTot);
void LerIBSCBSTot(const TXmlElemento& ibscbsTot, TIBSCBSTot& IBSCBSTot);

// Totals, transport, billing and payment, closing groups.
void LerTotal(const TXmlElemento& total, TNFe& NFe);
void LerTransp(const TXmlElemento& transp, TTransp& Transp);
// Takes infNFe: cobr and, by version, pag.
void LerCobrPag(const TXmlElemento& infNFe, TNFe& NFe);
void LerInfIntermed(const TXmlElemento& infIntermed, TinfIntermed& InfIntermed);
void LerInfAdic(const TXmlElemento& infAdic, TInfAdic& InfAdic);
void LerExporta(const TXmlElemento& exporta, TExporta& Exporta);
void LerCompra(const TXmlElemento& compra, TCompra& Compra);
void LerCana(const TXmlElemento& cana, Tcana& Cana);
void LerInfRespTec(const TXmlElemento& infRespTec, TinfRespTec& InfRespTec);
