// Tenancies of any size for benchmarks and the standalone fake cloud.
#include <cstdio>

#include "fakecloud/FakeOciTenancy.h"
#include "fakecloud/FakeOciTenancyInternal.h"

namespace fakecloud {

namespace {

bool every(int n, int i) { return n > 0 && (i + 1) % n == 0; }

std::string ipv4(int a, int b, int c, int d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d.%d.%d.%d", a, b, c, d);
    return buf;
}

std::string mac(int c, int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "02:00:17:%02X:%02X:%02X", c & 0xFF, (i >> 8) & 0xFF, i & 0xFF);
    return buf;
}

// An Ed25519 public key, different for each compartment.
std::string sshKey(int c) {
    std::string body = "AAAAC3NzaC1lZDI1NTE5AAAAI";
    const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    unsigned x = 2166136261u ^ static_cast<unsigned>(c);
    while (body.size() < 68) {
        x = x * 16777619u + 12345u;
        body += kAlphabet[(x >> 11) % 64];
    }
    return "ssh-ed25519 " + body + " opc@generated-" + std::to_string(c);
}

}  // namespace

OciTenancyState GenerateTenancy(int compartments, int instancesPerCompartment, const OciGenerateOptions& options) {
    OciTenancyState s = OciTenancyState::Basic();
    const std::string home = s.tenancy.homeRegion;
    const std::string code = tenancy_internal::regionCode(s, home);
    for (const auto& region : options.extraRegions)
        for (const auto& r : s.regions)
            if (r.name == region) s.subscriptions.push_back({r.key, r.name, "READY"});

    std::vector<std::string> ads;
    for (const auto& ad : s.availabilityDomains)
        if (ad.region == home) ads.push_back(ad.name);

    // Basic() brings the platform images: Oracle Linux first, then Windows.
    const std::string linuxImage = s.images.at(0).id, windowsImage = s.images.at(1).id;

    const size_t n = static_cast<size_t>(compartments > 0 ? compartments : 0);
    const size_t total = n * static_cast<size_t>(instancesPerCompartment > 0 ? instancesPerCompartment : 0);
    const size_t blocks =
        total * static_cast<size_t>(options.blockVolumesPerInstance > 0 ? options.blockVolumesPerInstance : 0);
    s.compartments.reserve(n);
    s.instances.reserve(total);
    s.bootVolumes.reserve(total);
    s.bootVolumeAttachments.reserve(total);
    s.bootVolumeBackups.reserve(total / 5 + 1);
    s.vnics.reserve(total);
    s.vnicAttachments.reserve(total);
    s.volumes.reserve(blocks);
    s.volumeAttachments.reserve(blocks);
    s.volumeBackups.reserve(blocks / 3 + 1);

    for (int c = 0; c < compartments; ++c) {
        const std::string cu = "genc" + std::to_string(c);
        OciCompartment comp = NewResource<OciCompartment>(OciId("compartment", cu), s.tenancy.id,
                                                          "compartment-" + std::to_string(c), "ACTIVE");
        comp.description = "Generated compartment " + std::to_string(c);
        s.compartments.push_back(comp);

        const std::string key = sshKey(c);
        // Zürich and Kraków, so that names hold two- and three-byte letters.
        const std::string namePrefix =
            options.nonAsciiNames ? (c % 2 ? "vm-Krak\xC3\xB3w-" : "vm-Z\xC3\xBCrich-\xE2\x82\xAC") : "vm-";
        std::string regionalSubnet, adSubnet;
        if (options.networks) {
            OciVcn vcn = NewResource<OciVcn>(OciId("vcn", cu, code), comp.id, "vcn-" + std::to_string(c), "AVAILABLE");
            vcn.cidrBlock = ipv4(10, c & 0xFF, 0, 0) + "/16";
            vcn.dnsLabel = "vcn" + std::to_string(c);
            vcn.vcnDomainName = vcn.dnsLabel + ".oraclevcn.com";
            s.vcns.push_back(vcn);
            for (int k = 0; k < 2; ++k) {
                OciSubnet sub =
                    NewResource<OciSubnet>(OciId("subnet", cu + (k ? "ad" : "regional"), code), comp.id,
                                           (k ? "ad-subnet-" : "regional-subnet-") + std::to_string(c), "AVAILABLE");
                sub.vcnId = vcn.id;
                sub.availabilityDomain = k && !ads.empty() ? ads[0] : std::string();
                sub.cidrBlock = ipv4(10, c & 0xFF, k, 0) + "/24";
                sub.dnsLabel = k ? "ad" : "regional";
                sub.subnetDomainName = sub.dnsLabel + "." + vcn.vcnDomainName;
                sub.routeTableId = OciId("routetable", cu, code);
                sub.dhcpOptionsId = OciId("dhcpoptions", cu, code);
                sub.securityListIds = {OciId("securitylist", cu, code)};
                sub.virtualRouterIp = ipv4(10, c & 0xFF, k, 1);
                s.subnets.push_back(sub);
            }
            regionalSubnet = s.subnets[s.subnets.size() - 2].id;
            adSubnet = s.subnets.back().id;
        }

        for (int i = 0; i < instancesPerCompartment; ++i) {
            const std::string iu = cu + "i" + std::to_string(i);
            const std::string ad = ads.empty() ? std::string() : ads[static_cast<size_t>(i) % ads.size()];
            const bool terminated = every(options.terminatedEvery, i);
            const bool onWindows = every(options.windowsEvery, i);
            const std::string attachState = terminated ? "DETACHED" : "ATTACHED";

            OciInstance vm = NewResource<OciInstance>(OciId("instance", iu, code), comp.id,
                                                      namePrefix + std::to_string(c) + "-" + std::to_string(i),
                                                      terminated                       ? "TERMINATED"
                                                      : every(options.stoppedEvery, i) ? "STOPPED"
                                                                                       : "RUNNING");
            vm.availabilityDomain = ad;
            vm.faultDomain = "FAULT-DOMAIN-" + std::to_string(i % 3 + 1);
            vm.shape = i % 2 ? "VM.Standard2.2" : "VM.Standard2.1";
            vm.ocpus = i % 2 ? 2 : 1;
            vm.memoryInGBs = i % 2 ? 30 : 15;
            vm.imageId = onWindows ? windowsImage : linuxImage;
            vm.region = home;
            vm.metadata["ssh_authorized_keys"] = key;
            vm.definedTags["Oracle-Tags"] = {{"CreatedBy", "oracleidentitycloudservice/jdoe@example.com"},
                                             {"CreatedOn", vm.timeCreated}};
            vm.freeformTags = {{"CostCenter", std::to_string(1000 + c)},
                               {"Environment", i % 4 ? "production" : "test"}};
            if (onWindows) {
                vm.initialUser = "opc";
                vm.initialPassword = "Gen-" + iu + "-Pw1!";
            }
            s.instances.push_back(vm);

            OciBootVolume boot = NewResource<OciBootVolume>(OciId("bootvolume", iu, code), comp.id,
                                                            vm.displayName + " (Boot Volume)", "AVAILABLE");
            boot.availabilityDomain = ad;
            boot.sizeInGBs = 47;
            boot.imageId = vm.imageId;
            s.bootVolumes.push_back(boot);

            OciBootVolumeAttachment bootAttachment = NewResource<OciBootVolumeAttachment>(
                OciId("bootvolumeattachment", iu, code), comp.id, "Remote boot attachment for instance", attachState);
            bootAttachment.availabilityDomain = ad;
            bootAttachment.instanceId = vm.id;
            bootAttachment.bootVolumeId = boot.id;
            s.bootVolumeAttachments.push_back(bootAttachment);
            if (i % 5 == 0) {
                OciBootVolumeBackup backup = NewResource<OciBootVolumeBackup>(
                    OciId("bootvolumebackup", iu, code), comp.id, boot.displayName + " backup", "AVAILABLE");
                backup.bootVolumeId = boot.id;
                backup.imageId = boot.imageId;
                s.bootVolumeBackups.push_back(backup);
            }

            OciVnic vnic = NewResource<OciVnic>(OciId("vnic", iu, code), comp.id, vm.displayName,
                                                terminated ? "TERMINATED" : "AVAILABLE");
            vnic.availabilityDomain = ad;
            vnic.hostnameLabel = "vm-" + std::to_string(c) + "-" + std::to_string(i);
            vnic.privateIp = ipv4(10, c & 0xFF, 0, i % 250 + 2);
            vnic.publicIp = i % 2 ? std::string() : ipv4(129, 146, c & 0xFF, i % 250 + 2);
            vnic.subnetId = regionalSubnet;
            vnic.macAddress = mac(c, i);
            s.vnics.push_back(vnic);

            OciVnicAttachment vnicAttachment =
                NewResource<OciVnicAttachment>(OciId("vnicattachment", iu, code), comp.id, "", attachState);
            vnicAttachment.availabilityDomain = ad;
            vnicAttachment.instanceId = vm.id;
            vnicAttachment.vnicId = vnic.id;
            vnicAttachment.subnetId = vnic.subnetId;
            s.vnicAttachments.push_back(vnicAttachment);

            for (int k = 0; k < options.blockVolumesPerInstance; ++k) {
                const std::string vu = iu + "v" + std::to_string(k);
                OciVolume volume = NewResource<OciVolume>(OciId("volume", vu, code), comp.id,
                                                          vm.displayName + "-data-" + std::to_string(k), "AVAILABLE");
                volume.availabilityDomain = ad;
                volume.sizeInGBs = 50 + 50 * k;
                s.volumes.push_back(volume);

                OciVolumeAttachment attachment = NewResource<OciVolumeAttachment>(
                    OciId("volumeattachment", vu, code), comp.id, "volumeattachment-" + vu, attachState);
                attachment.availabilityDomain = ad;
                attachment.instanceId = vm.id;
                attachment.volumeId = volume.id;
                attachment.device = "/dev/oracleoci/oraclevd" + std::string(1, static_cast<char>('b' + k % 24));
                attachment.ipv4 = ipv4(169, 254, 2, k % 250 + 2);
                attachment.iqn = "iqn.2015-12.com.oracleiaas:" + vu;
                s.volumeAttachments.push_back(attachment);

                if (i % 3 == 0) {
                    OciVolumeBackup backup = NewResource<OciVolumeBackup>(OciId("volumebackup", vu, code), comp.id,
                                                                          volume.displayName + " backup", "AVAILABLE");
                    backup.volumeId = volume.id;
                    backup.sizeInGBs = volume.sizeInGBs;
                    s.volumeBackups.push_back(backup);
                }
            }
        }

        if (options.buckets)
            for (const char* suffix : {"-a", "-b"})
                s.buckets.push_back({"bucket-" + std::to_string(c) + suffix, comp.id, home});

        if (options.databases) {
            OciDbSystem system = NewResource<OciDbSystem>(OciId("dbsystem", cu, code), comp.id,
                                                          "dbsystem-" + std::to_string(c), "AVAILABLE");
            system.availabilityDomain = ads.empty() ? std::string() : ads[0];
            system.subnetId = adSubnet.empty() ? OciId("subnet", cu + "db", code) : adSubnet;
            system.hostname = "db" + std::to_string(c);
            system.sshPublicKeys = {"ssh-rsa AAAAB3NzaC1yc2EAAAADAQABAAABAQC0generated" + std::to_string(c) +
                                    " opc@generated"};
            system.scanIpIds = {OciId("privateip", cu + "scan", code)};
            system.vipIds = {OciId("privateip", cu + "vip", code)};
            s.dbSystems.push_back(system);

            OciDbHome dbHome =
                NewResource<OciDbHome>(OciId("dbhome", cu, code), comp.id, "dbhome-" + std::to_string(c), "AVAILABLE");
            dbHome.dbSystemId = system.id;
            s.dbHomes.push_back(dbHome);

            OciDbNode node = NewResource<OciDbNode>(OciId("dbnode", cu, code), comp.id, "", "AVAILABLE");
            node.dbSystemId = system.id;
            node.hostname = system.hostname;
            node.vnicId = OciId("vnic", cu + "db", code);
            s.dbNodes.push_back(node);

            OciDatabase db = NewResource<OciDatabase>(OciId("database", cu, code), comp.id, "", "AVAILABLE");
            db.dbHomeId = dbHome.id;
            db.dbSystemId = system.id;
            db.dbName = "DB" + std::to_string(c);
            db.dbUniqueName = db.dbName + "_phx1";
            db.autoBackupEnabled = c % 2 == 0;
            s.databases.push_back(db);

            OciDbBackup backup =
                NewResource<OciDbBackup>(OciId("dbbackup", cu, code), comp.id, db.dbName + "-backup", "ACTIVE");
            backup.databaseId = db.id;
            backup.availabilityDomain = system.availabilityDomain;
            s.dbBackups.push_back(backup);
        }
    }
    return s;
}

}  // namespace fakecloud
