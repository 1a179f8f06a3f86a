// Offline map service: the small part of a web map API that the program's map
// pages call (map, positions, click and press events, markers, circles, a geocoder that
// finds nothing), drawn with Leaflet over Natural Earth country outlines.
// Served after leaflet.js in one script; nothing here reaches the network
// beyond this server.
(function () {
    'use strict';
    var script = document.currentScript;
    var origin = script ? new URL(script.src).origin : window.location.origin;

    var css = document.createElement('link');
    css.rel = 'stylesheet';
    css.href = origin + '/maps/leaflet.css';
    document.head.appendChild(css);
    var style = document.createElement('style');
    style.textContent = '.leaflet-container { background: #a9cbe0; font: 12px sans-serif; }';
    document.head.appendChild(style);

    // TopoJSON (quantised, delta-coded arcs) to GeoJSON rings.
    function decodeArcs(topology) {
        var t = topology.transform;
        return topology.arcs.map(function (arc) {
            var x = 0, y = 0;
            return arc.map(function (p) {
                x += p[0];
                y += p[1];
                return t ? [x * t.scale[0] + t.translate[0], y * t.scale[1] + t.translate[1]] : [p[0], p[1]];
            });
        });
    }
    function ring(arcs, indexes) {
        var points = [];
        indexes.forEach(function (i, n) {
            var a = i < 0 ? arcs[~i].slice().reverse() : arcs[i];
            points = points.concat(n === 0 ? a : a.slice(1));
        });
        return points;
    }
    function toGeoJson(topology, name) {
        var arcs = decodeArcs(topology);
        var features = topology.objects[name].geometries.map(function (g) {
            var coordinates = null;
            if (g.type === 'Polygon')
                coordinates = g.arcs.map(function (r) { return ring(arcs, r); });
            else if (g.type === 'MultiPolygon')
                coordinates = g.arcs.map(function (p) { return p.map(function (r) { return ring(arcs, r); }); });
            return { type: 'Feature', properties: g.properties || {},
                     geometry: coordinates ? { type: g.type, coordinates: coordinates } : null };
        }).filter(function (f) { return f.geometry !== null; });
        return { type: 'FeatureCollection', features: features };
    }

    var outlines = null;
    var waiting = [];
    fetch(origin + '/maps/outlines.json').then(function (r) { return r.json(); }).then(function (topology) {
        outlines = toGeoJson(topology, 'countries');
        waiting.forEach(function (f) { f(outlines); });
        waiting = [];
    }).catch(function () { /* the map stays usable without outlines */ });
    function withOutlines(f) { if (outlines) f(outlines); else waiting.push(f); }

    function LatLng(lat, lng) { this._lat = Number(lat); this._lng = Number(lng); }
    LatLng.prototype.lat = function () { return this._lat; };
    LatLng.prototype.lng = function () { return this._lng; };
    LatLng.prototype.toString = function () { return '(' + this._lat + ', ' + this._lng + ')'; };
    function point(ll) { return [ll.lat(), ll.lng()]; }

    function Map(element, options) {
        options = options || {};
        var centre = options.center || new LatLng(0, 0);
        this._map = L.map(element, { center: point(centre), zoom: options.zoom || 2, worldCopyJump: true,
                                      maxZoom: 18, minZoom: 2 });
        this._map.attributionControl.setPrefix('');
        this._map.attributionControl.addAttribution('Natural Earth');
        L.control.scale({ imperial: false }).addTo(this._map);
        var leafletMap = this._map;
        withOutlines(function (geoJson) {
            L.geoJSON(geoJson, { style: { color: '#6b6b6b', weight: 1, fillColor: '#f1eee4', fillOpacity: 1 },
                                 interactive: false }).addTo(leafletMap).bringToBack();
        });
    }
    Map.prototype.setZoom = function (z) { this._map.setZoom(z); };
    Map.prototype.getZoom = function () { return this._map.getZoom(); };
    // The centre is taken at once and exactly, not animated: a zoom that follows zooms around the new centre.
    // A short move would be a pan by whole pixels of the present zoom, whose rest a zoom far in (from 5 to
    // 14) makes hundreds of pixels: the marker would end near the map's edge.
    Map.prototype.setCenter = function (ll) {
        this._map.setView(point(ll), this._map.getZoom(), { animate: false, reset: true });
    };
    Map.prototype.panTo = Map.prototype.setCenter;
    Map.prototype.getCenter = function () { var c = this._map.getCenter(); return new LatLng(c.lat, c.lng); };

    function Marker(options) {
        options = options || {};
        this._marker = L.marker(point(options.position), { title: options.title || '' });
        if (options.icon) this.setIcon(options.icon);
        if (options.map) this.setMap(options.map);
    }
    Marker.prototype.setIcon = function (url) {
        this._marker.setIcon(L.icon({ iconUrl: url, iconSize: [32, 32], iconAnchor: [16, 31] }));
    };
    Marker.prototype.setMap = function (map) {
        if (map) this._marker.addTo(map._map); else this._marker.remove();
    };
    Marker.prototype.getPosition = function () { var p = this._marker.getLatLng(); return new LatLng(p.lat, p.lng); };

    function Circle(options) {
        options = options || {};
        this._circle = L.circle(point(options.center), {
            radius: options.radius || 0, color: options.strokeColor || '#000000',
            opacity: options.strokeOpacity === undefined ? 1 : options.strokeOpacity,
            weight: options.strokeWeight === undefined ? 1 : options.strokeWeight,
            fillColor: options.fillColor || '#000000',
            fillOpacity: options.fillOpacity === undefined ? 0.3 : options.fillOpacity, interactive: false });
        if (options.map) this.setMap(options.map);
    }
    Circle.prototype.setMap = function (map) {
        if (map) this._circle.addTo(map._map); else this._circle.remove();
    };

    function Geocoder() {}
    Geocoder.prototype.geocode = function (request, callback) {
        setTimeout(function () { callback([], 'ZERO_RESULTS'); }, 0);
    };

    var event = {
        addListener: function (target, name, handler) {
            if (target instanceof Map && (name === 'click' || name === 'mousedown')) {
                target._map.on(name, function (e) {
                    handler({ latLng: new LatLng(e.latlng.lat, e.latlng.lng) });
                });
            }
        }
    };

    window.google = { maps: { Map: Map, LatLng: LatLng, Marker: Marker, Circle: Circle, Geocoder: Geocoder,
                              event: event,
                              MapTypeId: { ROADMAP: 'roadmap', SATELLITE: 'satellite', HYBRID: 'hybrid',
                                           TERRAIN: 'terrain' } } };
})();
